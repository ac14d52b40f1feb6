#pragma once

#include "app/options/OptionsStorage.h"
#include "app/options/OptionsTypes.h"
#include "app/shell/BackupAppSubManager.h"

#include <QObject>
#include <QString>

class QPushButton;
class TBackupAppOptionsForm;

// Holds the program's options for the whole run: reads them at creation,
// writes them when the options dialog is confirmed and when it is destroyed,
// and fills and reads the options dialog. The other managers read the
// options through their owner (`Owner().OptionsManager().Options()`).
class TBackupOptionsManager : public QObject, public TBackupAppSubManager
{
    Q_OBJECT

public:
    // Builds the default folder and loads the options.
    explicit TBackupOptionsManager(TBackupAppManager &owner);
    // Saves the options.
    ~TBackupOptionsManager() override;

    TBackupAppOptions &Options() { return m_options; }
    const TBackupAppOptions &Options() const { return m_options; }
    const TAddOnState &AddOnState() const { return m_addOn; }
    // The user's documents folder followed by "Backups\": the default backup
    // and restore folder.
    const QString &DefaultFolder() const { return m_defaultFolder; }
    // The stored proxy password cannot be opened by this user here; the
    // password is empty until the user enters it again.
    bool ProxyPasswordUnreadable() const { return m_storage.ProxyPasswordUnreadable(); }

    virtual void ToForm();
    virtual void FromForm();
    virtual void FileTypeButtonClick(QObject *sender);
    virtual void AddOnButtonClick(QObject *sender);
    // Switches every message on again and forgets every remembered answer
    // ("Don't show this dialog again"); stored with the next Save.
    virtual void EnableAllMessages();
    virtual void ShowDialog();
    // Reads the options (creating missing values with their defaults), the
    // remembered answers they depend on, and the add-on's state.
    virtual void Load();
    // Writes the options in one change of the registry; False when it could
    // not be written.
    virtual bool Save();

private:
    struct TFileType
    {
        QString Extension;
        QString Description;
        int IconIndex = 0;
        int RegisterTextId = 0;
        int RegisteredTextId = 0;
        int ShownNameTextId = 0;
        const char *IconPicture = nullptr;

        // The name the desktop knows the type by ("Serravel.kel").
        QString TypeName() const;
        // The name file managers show for files of the type ("Serravel backup").
        QString ShownName() const;
    };

    TBackupAppOptionsForm *Form() const;
    QString MessagesKey() const;
    bool Remembered(int messageId) const;
    TFileType BackupFileType() const;
    TFileType ParameterFileType() const;
    QString ExecutablePath() const;
    void ShowFileTypeState(QPushButton *button, const TFileType &type, bool registered) const;
    void ShowAddOnState() const;
    void BindButtons();

    QString m_defaultFolder;
    TOptionsStorage m_storage;
    TBackupAppOptions m_options;
    TAddOnState m_addOn;
    // The combined message options as loaded or last saved: a remembered
    // answer is forgotten only when its message is switched on afterwards.
    TMessageOptions m_savedMessages;
    bool m_forgetAllAnswers = false;
    int m_saveProblem = 0; // the text that tells why the last Save failed
    bool m_buttonsBound = false;
};
