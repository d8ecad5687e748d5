// zl-config: the configuration program for the ZL-500-40K LED flash controller.
#include <QApplication>

#include <optional>

#include "qt/Application.h"
#include "qt/Startup.h"

int main(int argc, char** argv) {
    // The command line is handled twice: first from the raw arguments before any application
    // exists, then from those QApplication leaves after taking its own.
    if (std::optional<int> done = HandleCommandLine(Arguments(argc, argv), false)) return *done;
    std::optional<QApplication> application;
    {
        DisplayGuard display;
        // A value from Missing() ends the program with that code before QApplication is made.
        if (std::optional<int> missing = display.Missing()) return *missing;
        application.emplace(argc, argv);
    }
    if (std::optional<int> done = HandleCommandLine(QApplication::arguments(), true)) return *done;
    QApplication::setApplicationName(QStringLiteral("ZL-Config"));
    return RunApplication();
}
