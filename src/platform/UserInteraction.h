#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The icon a message shows; also decides the look of the platform's message box.
enum class DialogIcon { None, Warning, Error, Information, Question };

// The platform's standard message box: a text, a caption, an icon and OK or OK/Cancel.
struct MessageBoxRequest
{
    int messageId = 0; // the numbered text shown, 0 for free text
    QString caption;
    QString text;
    DialogIcon icon = DialogIcon::None;
    bool withCancel = false;
};

// One button of a message dialog, as it is laid out.
struct DialogButton
{
    QString name;    // the button's object name
    QString caption; // may carry an '&' accelerator
    int modalResult = 0;
};

// The program's own message dialog, fully described: what the user sees and
// which controls it carries. Indices refer to `buttons`; -1 means none.
struct MessageDialogRequest
{
    int messageId = 0;
    QString caption;
    QString text;
    DialogIcon icon = DialogIcon::None;
    QList<DialogButton> buttons;
    int defaultButton = -1;
    int cancelButton = -1;
    int maxTextWidth = 0; // pixels; less than 1 means half the screen width
    bool withDontShowAgain = false;
    QString dontShowAgainCaption;
    bool dontShowAgainChecked = false;
    QString helpFile; // empty: no help link
    QString helpTopic;
    QString helpLinkCaption;
};

// How the user closed a message dialog.
struct MessageDialogAnswer
{
    int modalResult = 0;
    bool dontShowAgainChecked = false;
};

// Every message the engine shows the user goes through this service, so the
// GUI can show real dialogs while tests and unattended runs script answers.
class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    // A simple message box with an OK button.
    virtual void ShowMessage(const QString &text) = 0;

    // Shows the box modally; the result is the modal result of the chosen
    // button (1 OK, 2 Cancel).
    virtual int ShowMessageBox(const MessageBoxRequest &request) = 0;

    // Shows the dialog modally and reports the chosen button's modal result
    // and the final state of its check box.
    virtual MessageDialogAnswer ShowMessageDialog(const MessageDialogRequest &request) = 0;

    // Asks where a program whose file was not found is installed; the result
    // is the chosen folder with the program file name, empty when nobody
    // chose one (the default: no dialog exists to ask).
    virtual QString SelectTargetApplication(const QString &applicationName, const QString &programFileName,
                                            const QString &additionalText);

    // Whether a person sees what the service shows and can answer it (the
    // default); not so for a run whose windows nobody can see.
    virtual bool IsAttended() const;
};

// The installed service; without one, messages go to standard error and
// every box or dialog answers with its default button.
UserInteraction &Interaction();

// Installs a service and returns the one it replaces (null for the default).
std::unique_ptr<UserInteraction> SetInteraction(std::unique_ptr<UserInteraction> service);

// Installs a service for the lifetime of this object, then restores the previous one.
class ScopedInteraction
{
public:
    explicit ScopedInteraction(std::unique_ptr<UserInteraction> service)
        : m_previous(SetInteraction(std::move(service)))
    {
    }
    ~ScopedInteraction() { SetInteraction(std::move(m_previous)); }
    ScopedInteraction(const ScopedInteraction &) = delete;
    ScopedInteraction &operator=(const ScopedInteraction &) = delete;

private:
    std::unique_ptr<UserInteraction> m_previous;
};

// For its lifetime, every message, box and dialog of the installed service
// is also written to standard error, each as one line, before it is shown:
// a run nobody watches leaves its messages where a scheduler keeps them.
// Nests with ScopedInteraction as scopes do.
class ScopedStandardErrorEcho
{
public:
    // The text of the question where a program is installed, from the
    // arguments of SelectTargetApplication.
    using TQuestionText = std::function<QString(const QString &applicationName, const QString &programFileName,
                                                const QString &additionalText)>;

    // With `unaskedQuestion`, that question, which only a person can
    // answer, is not put at all: its text goes to standard error and it is
    // answered as declined.
    explicit ScopedStandardErrorEcho(TQuestionText unaskedQuestion = {});
    ~ScopedStandardErrorEcho();
    ScopedStandardErrorEcho(const ScopedStandardErrorEcho &) = delete;
    ScopedStandardErrorEcho &operator=(const ScopedStandardErrorEcho &) = delete;

private:
    const UserInteraction *m_echo;
};

} // namespace platform
