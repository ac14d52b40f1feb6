#pragma once

#include "functions/ZqCommonClasses.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBgImgPanel;
class TZqUpdateAssistant;

// The update page: the version in use, what the server offers and its
// information text; Search asks the server, Download opens the customer page.
class TUpdateAssistantFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TUpdateAssistantFrame(QWidget *parent = nullptr);

    void ApplyTexts();
    // The empty state: server values "-", Search enabled, Download disabled.
    void ResetDisplay();
    // Asks the server and shows the answer; False (after a message) when it failed.
    bool SearchForUpdate();

    void SetUpdateAssistant(TZqUpdateAssistant *assistant) { m_updateAssistant = assistant; }
    TZqUpdateAssistant *UpdateAssistant() const { return m_updateAssistant; }
    void SetCurrentVersion(const TVersion &version) { m_currentVersion = version; }
    const TVersion &CurrentVersion() const { return m_currentVersion; }
    void SetDownloadURL(const QString &address) { m_downloadURL = address; }
    const QString &DownloadURL() const { return m_downloadURL; }

    TBgImgPanel *BgImgPanel;
    QLabel *HeadlineLb;
    QLabel *CurrentVersionCapLb;
    QLabel *ServerVersionCapLb;
    QLabel *InfoMemoCapLb;
    QLabel *Label13;
    QLabel *Label14;
    QLabel *Label15;
    QLabel *Label16;
    QLabel *ServerVersionDateCapLb;
    QLabel *UpdateTypeCapLb;
    QLabel *CurrentVersionLb;
    QLabel *ServerVersionLb;
    QLabel *UpdateTypeLb;
    QLabel *ServerVersionDateLb;
    QLabel *InfoTextLb;
    QPlainTextEdit *UpdateInfoMemo;
    QPushButton *updateDownloadBt;
    QPushButton *updateSearchBt;

private:
    void updateSearchBtClick();
    void updateDownloadBtClick();
    void SetServerColumnEnabled(bool enabled);

    TZqUpdateAssistant *m_updateAssistant = nullptr;
    TVersion m_currentVersion;
    QString m_downloadURL;
};
