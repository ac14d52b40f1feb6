/*
 * Wraps every event delivery in a try block, so an exception that escapes a handler is reported
 * through the user interaction instead of leaving the event loop.
 */
#include "app/shell/GuardedApplication.h"

#include "app/shell/Abort.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"
#include "platform/UserInteraction.h"

#include <exception>

namespace {

constexpr int UnknownErrorText = 22191;

void ShowUnhandledException(const std::exception_ptr &error)
{
    try {
        // Rethrowing lets the catch clauses sort the exception by type; they are tried in the
        // order written.
        std::rethrow_exception(error);
    } catch (const EAbort &) {
    } catch (const std::exception &failure) {
        platform::Interaction().ShowMessage(ExceptionClassName(failure) + u'\r' + ExceptionMessage(failure));
    } catch (...) {
        platform::Interaction().ShowMessage(GlobalString(UnknownErrorText));
    }
}

} // namespace

TGuardedApplication::TGuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowUnhandledException(std::current_exception());
        // False tells Qt the event was not handled; the event loop then goes on.
        return false;
    }
}
