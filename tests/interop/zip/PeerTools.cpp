/*
 * Runs peer tools as test oracles. RunTool feeds a tool its standard input, waits for it, and
 * turns a start failure or a non-zero exit into a non-fatal gtest failure. PythonListing uses
 * RunTool to get Python's zipfile reading of an archive as JSON.
 */
#include "PeerTools.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace interop {

QByteArray RunTool(const QString &folder, const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // ADD_FAILURE does not stop the test, so the caller goes on with an empty result.
    if (!process.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " does not start";
        return {};
    }
    process.write(input);
    // Closing the write channel gives the tool end of input, so a tool reading standard input does
    // not wait for more.
    process.closeWriteChannel();
    // Waits up to five minutes. The outcome is judged only by the exit status and code checked
    // below.
    process.waitForFinished(300000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QJsonObject PythonListing(const QString &archive)
{
    // zipfile keeps comments as bytes, so they travel as hex to fit into JSON.
    static const QString script = QStringLiteral(R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps({"comment": z.comment.hex(), "entries": [
        {"name": i.filename, "size": i.file_size, "csize": i.compress_size, "crc": i.CRC,
         "method": i.compress_type, "time": list(i.date_time), "attr": i.external_attr,
         "flags": i.flag_bits, "comment": i.comment.hex()} for i in z.infolist()]}))
)");
    const QByteArray output =
        RunTool(QStringLiteral("."), QStringLiteral("python3"), {QStringLiteral("-c"), script, archive});
    // Output that is not a JSON object gives an empty QJsonObject, and the caller's field checks
    // then fail on it.
    return QJsonDocument::fromJson(output).object();
}

} // namespace interop
