/*
 * Tests that the zip password dialog accepts a typed password only when it matches, either by
 * opening a real backup archive or by comparing with a given string. Each test describes its user
 * as a ModalScript, a list of steps with one step for each showing of the dialog. A step types a
 * password key by key and presses Return, or it clicks Cancel. The archive tests run once per
 * cipher through a parameterized fixture that writes the backup first. Each test then checks the
 * result, the password kept, how many invalid-password message ids the recording interaction
 * logged, and whether the script ran as planned.
 */
#include "app/dialogs/ZipPasswordDlgUnit.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "functions/ZqDialogs.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipWriter.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using fixtures::Child;
using fixtures::ModalScript;

// Message id the recording interaction logs for each entry the dialog rejects; the tests expect it
// once per wrong attempt.
constexpr int InvalidPassword = 2768;
// A password made only of letters outside Windows-1252, so any conversion of the typed text on its
// way to the zip engine would change it.
const QString Cyrillic = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c"); // "пароль"

// One entry typed by the user: a password closed with OK (or Enter), or
// nothing for Cancel.
using Entry = std::optional<QString>;

// Builds the step for one showing of the dialog: an empty optional clicks Cancel, and a password
// is typed and confirmed with Return.
ModalScript::Step Type(const Entry &entry)
{
    return [entry](QDialog &form) {
        auto *edit = Child<QLineEdit>(form, "passEdit");
        // ASSERT_NE only leaves this lambda, so a missing edit ends the step without typing
        // anything.
        ASSERT_NE(edit, nullptr);
        if (!entry) {
            QTest::mouseClick(Child<QPushButton>(form, "cancelBt"), Qt::LeftButton);
            return;
        }
        // A rejected entry must leave the field empty before the dialog shows again; typing into
        // leftover text would send a different password.
        EXPECT_TRUE(edit->text().isEmpty()) << "each attempt starts empty";
        // Key by key, also for letters beyond ASCII.
        for (const QChar character : *entry)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
        // Confirms the edit holds exactly the characters sent, so a later failure points at the
        // dialog and not at the typing.
        EXPECT_EQ(edit->text(), *entry);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

// Adds files to the archive, encrypted with the password as the backup engine
// takes it (none: stored plain).
void AddEntries(const QString &archive, const QStringList &names, const QString &password,
                zip::TEncryptStrength strength, const QTemporaryDir &sources)
{
    // Backup removes the archive before calling this, while the mixed test calls it three times on
    // one archive, each time with its own password.
    zip::TZipWriter writer;
    writer.SetZipName(archive);
    writer.Password = zip::ZipPassword(password);
    writer.EncryptStrength = strength;
    for (const QString &name : names) {
        QFile file(sources.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its name's length times 700 copies of its first letter: "notes.txt"
        // gives 6300 bytes, "a.txt" 3500 and "b" only 700, which makes b the smallest entry.
        file.write(QByteArray(name.size() * 700, name.at(0).toLatin1()));
        writer.FilesList << sources.filePath(name);
    }
    // CompressFiles must report every listed file as added.
    ASSERT_EQ(writer.CompressFiles(), names.size());
}

// One scripted run: the entries in the order they are typed, the expected result, the accepted
// password, and how many invalid-password messages it should produce.
struct PasswordCase
{
    const char *name;
    QList<Entry> entries;
    bool accepted;
    QString password; // the accepted entry
    int invalidMessages;
};

class PasswordByExtraction : public testing::TestWithParam<zip::TEncryptStrength>
{
protected:
    // Writes a fresh three-file backup with the given password and the fixture's cipher, and
    // returns its path.
    QString Backup(const QString &password)
    {
        const QString archive = m_folder.filePath(QStringLiteral("backup.kel"));
        // Removing the previous archive keeps the backup to these three entries, all under one
        // password.
        QFile::remove(archive);
        AddEntries(archive, {"content.kec", "mail.pst", "notes.txt"}, password, GetParam(), m_sources);
        return archive;
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_sources;
    // Records the message ids shown during the test; the loop below clears them between cases.
    fixtures::ScopedRecording m_recording;
};

TEST_P(PasswordByExtraction, AcceptsOnlyThePasswordTheBackupWasWrittenWith)
{
    const QString secret = QStringLiteral("Sommer 2024");
    // The rejected entries differ from the secret only in letter case or in surrounding blanks, so
    // any trimming or case folding would let them pass.
    const PasswordCase cases[] = {
        {"right", {secret}, true, secret, 0},
        {"wrong then right", {QStringLiteral("sommer 2024"), secret}, true, secret, 1},
        {"empty then cancel", {QString(), std::nullopt}, false, {}, 1},
        {"cancel at once", {std::nullopt}, false, {}, 0},
        {"blanks around it", {QStringLiteral(" Sommer 2024 "), std::nullopt}, false, {}, 1},
    };
    const QString archive = Backup(secret);
    for (const PasswordCase &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::RecordingInteraction &user = m_recording.recorder();
        // The recorder lives for the whole test, so ids from earlier cases are cleared before each
        // run.
        user.shownIds.clear();
        QList<ModalScript::Step> steps;
        for (const Entry &entry : c.entries)
            steps << Type(entry);
        // One step per entry; the dialog is shown again after each rejected entry until a step
        // accepts or cancels.
        ModalScript script(steps);
        TZipPasswordDlg dialog;
        EXPECT_EQ(dialog.CheckPasswordByExtraction(archive), c.accepted);
        EXPECT_EQ(dialog.PasswordOK(), c.accepted);
        EXPECT_EQ(dialog.Password(), c.password);
        // QList<int>(n, id) holds n copies of the id, so "wrong then right" expects exactly one
        // invalid-password message.
        EXPECT_EQ(user.shownIds, QList<int>(c.invalidMessages, InvalidPassword));
        EXPECT_TRUE(script.Finished());
        // unplanned counts the showings the script had no step for, so zero means the dialog never
        // asked more often than the case planned.
        EXPECT_EQ(script.unplanned, 0);
    }
}

TEST_P(PasswordByExtraction, TakesPasswordsBeyondWindows1252AsTheZipEngineDoes)
{
    const QString archive = Backup(Cyrillic);
    // Windows-1252 has none of these letters: a conversion that made them
    // question marks would let "??????" open the backup.
    ModalScript script({Type(QStringLiteral("??????")), Type(Cyrillic)});
    TZipPasswordDlg dialog;
    EXPECT_TRUE(dialog.CheckPasswordByExtraction(archive));
    EXPECT_EQ(dialog.Password(), Cyrillic);
    // Only the question-mark attempt is rejected.
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>{InvalidPassword});
}

TEST_P(PasswordByExtraction, EveryEncryptedEntryMustTakeThePassword)
{
    // First and last entry take one password, the middle one another: the
    // first password does not open the whole backup. The middle entry is the
    // smallest, so its data decides even when a wrong ZIP 2.0 password passes
    // its header, as one in 256 does.
    const QString archive = m_folder.filePath(QStringLiteral("mixed.kel"));
    // Three calls, each adding one entry with its own password, so the archive mixes two
    // passwords.
    AddEntries(archive, {"a.txt"}, QStringLiteral("first"), GetParam(), m_sources);
    AddEntries(archive, {"b"}, QStringLiteral("other"), GetParam(), m_sources);
    AddEntries(archive, {"c.txt"}, QStringLiteral("first"), GetParam(), m_sources);
    ModalScript script({Type(QStringLiteral("first")), Type(std::nullopt)});
    TZipPasswordDlg dialog;
    // The first and last entries take the password, but the check still fails and the dialog asks
    // again; the Cancel step answers that.
    EXPECT_FALSE(dialog.CheckPasswordByExtraction(archive));
    EXPECT_EQ(m_recording.recorder().shownIds, QList<int>{InvalidPassword});
}

// Runs every PasswordByExtraction test once per cipher, with the test names ending in Zip20 or
// Aes256.
INSTANTIATE_TEST_SUITE_P(Ciphers, PasswordByExtraction, testing::Values(zip::esPKStandard, zip::esAES256),
                         [](const testing::TestParamInfo<zip::TEncryptStrength> &info) {
                             return info.param == zip::esAES256 ? std::string("Aes256") : std::string("Zip20");
                         });

TEST(PasswordByRecord, ComparesExactlyWithTheRecordedPassword)
{
    const PasswordCase cases[] = {
        {"right", {QStringLiteral("geheim")}, true, QStringLiteral("geheim"), 0},
        {"other case then right", {QStringLiteral("Geheim"), QStringLiteral("geheim")}, true,
         QStringLiteral("geheim"), 1},
        {"blanks around it", {QStringLiteral(" geheim "), std::nullopt}, false, {}, 1},
        {"empty then cancel", {QString(), std::nullopt}, false, {}, 1},
        {"cancel at once", {std::nullopt}, false, {}, 0},
    };
    for (const PasswordCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recording for each case, so each case counts only its own messages.
        fixtures::ScopedRecording recording;
        QList<ModalScript::Step> steps;
        for (const Entry &entry : c.entries)
            steps << Type(entry);
        ModalScript script(steps);
        TZipPasswordDlg dialog;
        // Here the dialog compares with the given string instead of opening an archive; the cases
        // expect case-sensitive matching without trimming.
        EXPECT_EQ(dialog.CheckPassword(QStringLiteral("geheim")), c.accepted);
        EXPECT_EQ(dialog.Password(), c.password);
        EXPECT_EQ(recording.recorder().shownIds, QList<int>(c.invalidMessages, InvalidPassword));
        EXPECT_EQ(script.unplanned, 0);
    }
}

TEST(PasswordByRecord, TheFormShowsItsTextsAndMasksTheEntry)
{
    TZipPasswordDlg dialog;
    // The form's texts are read directly, without running the dialog.
    TZipPasswordDlgForm &form = dialog.Form();
    EXPECT_EQ(form.InfoLb->text(), "The backup data file is protected with a password. Please enter the correct "
                                   "password to open the file.");
    EXPECT_EQ(form.okBt->text(), "OK");
    EXPECT_EQ(form.cancelBt->text(), "Cancel");
    // The entry is masked, and it must still carry an accessible name.
    EXPECT_EQ(form.passEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.passEdit->accessibleName().isEmpty());
}

} // namespace
