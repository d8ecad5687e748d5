/*
 * Builds the non-native file chooser from the shared fileChooser record and the remembered folder,
 * and runs it in WidgetPrompts::ChooseFile. The three menu commands each hand a WidgetPrompts to
 * RequestFileCommand, which decides when ChooseFile is called. A chosen path is returned in the
 * file system's encoding, and its folder is remembered when MayRememberFolder allows.
 */
#include "qt/FileChoosers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "frontend/FileLocations.h"
#include "frontend/UserRequests.h"
#include "state/ControlBlock.h"
#include "state/TextOps.h"
#include "qt/DialogBuilder.h"
#include "qt/MessageBoxes.h"
#include "qt/Remembered.h"

namespace {
QString Text(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string Text(const QString& text) { return text.toStdU16String(); }

// Formats filter i as its name followed by its pattern in parentheses, for example "N (*.xml)".
QString FilterText(int i) {
    QString pattern = QString::fromLocal8Bit(fileChooser.filterPatterns[i]);
    // "*.*" means every file, also those without a dot in their name.
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(fileChooser.filterNames[i]), pattern);
}
}  // namespace

QFileDialog* MakeFileChooser(QWidget* owner, bool save, const std::string& proposed) {
    auto* dialog = new QFileDialog(owner);
    dialog->setObjectName(QStringLiteral("fileChooser"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters({FilterText(0), FilterText(1)});
    // filterIndex counts from 1, so 1 selects the first of the two filters.
    dialog->selectNameFilter(FilterText(fileChooser.filterIndex - 1));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A saved name typed without a suffix gets ".xml" added.
    if (save) dialog->setDefaultSuffix(QStringLiteral("xml"));
    // The current file where it is (its name alone where its folder is not offered),
    // else the folder of the last file; a save proposes a name.
    QString wanted = Remembered::Folder();
    QString name = save ? Text(SuggestedFileName(SavedFile::Parameters)) : QString();
    // A current file path wins over proposed. When both are empty, the remembered folder and, for
    // a save, the suggested name stay.
    const char* current = fileChooser.path[0] != 0 ? fileChooser.path : proposed.c_str();
    if (current[0] != 0) {
        QFileInfo file(QFile::decodeName(current));
        wanted = file.absolutePath();
        name = file.fileName();
    }
    dialog->setDirectory(Text(ChooserFolder(Text(wanted))));
    if (!name.isEmpty()) dialog->selectFile(name);
    return dialog;
}

bool WidgetPrompts::ChooseFile(bool save, const char16_t* title, std::string* path) {
    QFileDialog* dialog = MakeFileChooser(owner, save, *path);
    if (title) dialog->setWindowTitle(QString::fromUtf16(title));
    // A choice needs both an accepted dialog and at least one selected file.
    bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString file = chosen ? dialog->selectedFiles().first() : QString();
    // The selected file is copied out before the dialog is deleted, on every path.
    delete dialog;
    if (!chosen) return false;
    *path = QFile::encodeName(file).toStdString();
    const QString folder = QFileInfo(file).absolutePath();
    if (MayRememberFolder(Text(folder))) Remembered::SetFolder(folder);
    return true;
}

void OpenConfigFile(QWidget* owner) {
    WidgetPrompts prompts(owner);
    // The first flag chooses saving. The second is true only for Save, which tells it apart from
    // Save as; Open passes false for both.
    RequestFileCommand(prompts, false, false);
}

void SaveConfigFile(QWidget* owner) {
    WidgetPrompts prompts(owner);
    RequestFileCommand(prompts, true, true);
}

void SaveConfigFileAs(QWidget* owner) {
    WidgetPrompts prompts(owner);
    RequestFileCommand(prompts, true, false);
}
