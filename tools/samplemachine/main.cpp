// Writes the sample Outlook 2010 machine (or with --empty its empty twin)
// into a new Wine prefix folder, for trying the program out.
#include "samplemachine/SampleMachine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool empty = arguments.removeAll(QStringLiteral("--empty")) > 0;
    QTextStream err(stderr);
    if (arguments.size() != 1) {
        err << "usage: serravel-sample-machine [--empty] PREFIX-FOLDER\n";
        return 2;
    }
    const QString folder = QDir(arguments.first()).absolutePath();
    QString error;
    if (!samplemachine::BuildMachineInNewFolder(
            folder, empty ? samplemachine::MachineKind::Empty : samplemachine::MachineKind::Sample, &error)) {
        err << error << "\n";
        return 1;
    }
    QTextStream(stdout) << (empty ? "Empty Outlook 2010 machine" : "Sample Outlook 2010 machine") << " written to "
                        << folder << "\n";
    return 0;
}
