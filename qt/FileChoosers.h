#pragma once
// The File menu's choosers. Each takes busy first (waiting, with events flowing, for
// a request in progress), shows its dialog on the shared fileChooser record and hands
// the request to the worker, or gives busy back when the user cancels.
#include <string>

class QFileDialog;
class QWidget;

void OpenConfigFile(QWidget* owner);
void SaveConfigFile(QWidget* owner);
void SaveConfigFileAs(QWidget* owner);

// The chooser as configured for opening or saving, preset with the current file (else
// `proposed` when not empty), or where FileLocations says and with the name it proposes.
QFileDialog* MakeFileChooser(QWidget* owner, bool save, const std::string& proposed = std::string());
