#include "app/shell/DisplayStart.h"

#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/ProgramRestart.h"
#include "platform/StandardOutput.h"
#include "platform/Unattended.h"

namespace {

constexpr int RunsWithoutDisplay = 22800;
constexpr int DisplayCannotBeOpened = 22801;
constexpr int NoDisplaySet = 22802;
constexpr int NoDisplayForPlatform = 23122;

// Made before the failure can happen: inside Qt's failure only the writing is left.
QString FailureLine(bool restartWithoutDisplay)
{
    const QString display = platform::DisplayName();
    // Only QT_QPA_PLATFORM asked for a display: it is what the line names.
    if (restartWithoutDisplay && display.isEmpty())
        return FormatMessageText(GlobalString(NoDisplayForPlatform), FormatArgs{platform::RequestedPlatform()},
                                 FormatArgs{NoDisplayForPlatform});
    if (restartWithoutDisplay)
        return FormatMessageText(GlobalString(RunsWithoutDisplay), FormatArgs{display}, FormatArgs{RunsWithoutDisplay});
    if (display.isEmpty())
        return FormatMessageText(GlobalString(NoDisplaySet), {}, FormatArgs{NoDisplaySet});
    return FormatMessageText(GlobalString(DisplayCannotBeOpened), FormatArgs{display},
                             FormatArgs{DisplayCannotBeOpened});
}

} // namespace

TDisplayStart *TDisplayStart::s_active = nullptr;

TDisplayStart::TDisplayStart(int argc, char **argv, bool automaticBackup, int failureStatus,
                             TEndRequested endRequested)
    : m_failureStatus(failureStatus), m_endRequested(std::move(endRequested))
{
    const bool withoutDisplay = automaticBackup && !platform::HasDisplay();
    if (withoutDisplay)
        platform::UseOffscreenPlatform();
    // Without a display already, a new start would fail the same way.
    m_restartWithoutDisplay = automaticBackup && !withoutDisplay;
    m_failureLine = FailureLine(m_restartWithoutDisplay);
    // Qt takes its own options out of argv as it starts; the new start gets them all.
    for (int index = 0; index < argc; ++index)
        m_commandLine << QByteArray(argv[index]);
    s_active = this;
    m_passedOn = qInstallMessageHandler(HandleQtMessage);
}

TDisplayStart::~TDisplayStart()
{
    qInstallMessageHandler(m_passedOn);
    s_active = nullptr;
    m_libraryMessages.Release();
    for (const THeldMessage &held : std::as_const(m_held)) {
        const QMessageLogContext context(held.file.constData(), held.line, held.function.constData(),
                                         held.category.constData());
        m_passedOn(held.type, context, held.text);
    }
}

void TDisplayStart::HandleQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg)
        s_active->Fail();
    s_active->m_held.append(
        {type, context.file, context.line, context.function, context.category, message});
}

void TDisplayStart::Fail()
{
    m_libraryMessages.Drop();
    platform::WriteStandardErrorLine(m_failureLine);
    if (m_restartWithoutDisplay) {
        // A new start would not know of a signal that this one took.
        if (const std::optional<int> status = m_endRequested ? m_endRequested() : std::nullopt)
            platform::EndProcessAtOnce(*status);
        platform::RestartWithoutDisplay(m_commandLine, m_failureStatus);
    }
    platform::EndProcessAtOnce(m_failureStatus);
}
