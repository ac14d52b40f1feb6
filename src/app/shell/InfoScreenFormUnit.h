#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "functions/ZqCommonClasses.h"
#include "platform/DateTime.h"

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class TGPanel;

// The info screen: the program's title, version, build date, copyright,
// author, the maker's mail and web links and a rights line, on a gradient.
class TInfoScreenForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TInfoScreenForm(QWidget *owner = nullptr);

    void SetTitle(const QString &title);
    void SetSubTitle(const QString &subTitle);
    // Shown as four numbers separated by points.
    void SetVersion(const TVersion &version);
    // Shown in the system's short date format.
    void SetBuildDate(TDateTime date);
    void SetRightsText(const QString &text);

    QFrame *FlatPanel;
    TGPanel *GradientPanel;
    QLabel *Image1;
    QLabel *TitleLb;
    QLabel *SubTitleLb;
    QLabel *versionCapLb;
    QLabel *VersionLb;
    QLabel *buildCapLb;
    QLabel *DateLb;
    QLabel *copyrightCapLb;
    QLabel *CopyRightLb;
    QLabel *authorCapLb;
    QLabel *authorLabel;
    QLabel *MailLinkLb;
    QLabel *WebLinkLb;
    QLabel *rightsLabelLb;
    QPushButton *OKBt;
};
