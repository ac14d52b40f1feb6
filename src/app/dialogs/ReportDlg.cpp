#include "app/dialogs/ReportDlg.h"

#include "app/dialogs/DialogParts.h"
#include "app/dialogs/SaveFileDialog.h"
#include "functions/AnsiCodePage.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/Paths.h"
#include "zip/ZipLib.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int OkText = 1151;
constexpr int SaveText = 1118;
constexpr int ReplaceFileQuestion = 22500;
constexpr int ReportNotSaved = 22501;
constexpr int SaveReportTitle = 22508;
constexpr int ReportTitle = 22701;

constexpr int ReportColumns = 75;

QFont ReportFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

// Windows-1252 as the report has always been saved, UTF-16 when a line holds
// a character that code page lacks (a file name in Cyrillic, say), so the
// saved report says what the window showed.
TTextEncoding EncodingFor(const QStringList &lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    return FromAnsi(ToAnsi(text)) == text ? TTextEncoding::Ansi : TTextEncoding::Utf16;
}

bool IsSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// Where a line longer than the report's columns is cut: after its last blank
// or path separator that fits, so a path breaks between its folders; a run
// with neither is cut at the edge, but not between a drive letter's colon and
// the rest of its path.
qsizetype CutOf(const QString &line)
{
    const qsizetype blank = line.left(ReportColumns + 1).lastIndexOf(u' ');
    qsizetype separator = -1;
    for (qsizetype i = ReportColumns - 1; i > 0 && separator < 0; --i)
        if (IsSeparator(line[i]))
            separator = i;
    const qsizetype cut = std::max(blank, separator) + 1;
    if (cut > 1)
        return cut;
    const bool afterDriveColon = line[ReportColumns - 1] == u':' && line[ReportColumns - 2].isLetter();
    return afterDriveColon ? ReportColumns - 2 : ReportColumns;
}

} // namespace

QStringList WrapReportText(const QString &text)
{
    QStringList wrapped;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (QString line : text.split(lineBreak)) {
        while (line.size() > ReportColumns) {
            const QString piece = line.left(CutOf(line));
            wrapped << piece;
            line.remove(0, piece.size());
            if (line.startsWith(u' '))
                line.remove(0, 1);
        }
        wrapped << line;
    }
    return wrapped;
}

TReportForm::TReportForm(QWidget *owner)
    : TReadingOrderDialog(owner)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(648, 472);

    ReportMemo = new QPlainTextEdit(this);
    ReportMemo->setObjectName(QStringLiteral("ReportMemo"));
    ReportMemo->setReadOnly(true);
    ReportMemo->setFont(ReportFont());
    // The memo shows the lines wrapped to the report's columns (AddLine); the
    // window's own wrapping only guards a font wider than asked for.
    ReportMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ReportMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ReportMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ReportMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window is at least as wide as the report's 75 columns.
    const int columnsWidth = QFontMetrics(ReportMemo->font()).horizontalAdvance(QString(ReportColumns + 1, u'M'));
    ReportMemo->setMinimumWidth(columnsWidth + ReportMemo->verticalScrollBar()->sizeHint().width() + 8);

    okButton = MakeModalButton(*this, this, "okButton", GlobalString(OkText), mrOk);
    okButton->setDefault(true);
    saveButton = new QPushButton(GlobalString(SaveText), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAccessibleName(GlobalString(SaveText));
    connect(saveButton, &QPushButton::clicked, this, &TReportForm::saveButtonClick);

    QHBoxLayout *buttons = MakeButtonRow({saveButton, okButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReportMemo);
    layout->addLayout(buttons);
}

void TReportForm::saveButtonClick()
{
    const QString chosen = PromptForSaveFileName({GlobalString(SaveReportTitle), QStringLiteral("*.txt|*.txt"), {}});
    if (chosen.isEmpty())
        return;
    const QString target = chosen + QStringLiteral(".txt");
    if (zip::FileExists(target) && !ConfirmMessageFmt(ReplaceFileQuestion, FormatArgs{platform::ShownPath(target)}))
        return;
    if (!SaveStringListToFile(m_lines, target, EncodingFor(m_lines)))
        ShowErrorMessageFmt(ReportNotSaved, FormatArgs{platform::ShownPath(target)});
}

void TReportForm::AddLine(const QString &line)
{
    m_lines << line.split(QLatin1Char('\n'));
    // A row is shown without the blank it breaks at: the window would wrap
    // that blank onto an empty row of its own.
    QStringList rows = WrapReportText(line);
    for (QString &row : rows) {
        while (row.endsWith(u' '))
            row.chop(1);
    }
    ReportMemo->appendPlainText(rows.join(QLatin1Char('\n')));
}

TReportDlg::TReportDlg(QWidget *owner)
    : m_form(DialogOwner(owner))
{
}

TReportDlg::~TReportDlg() = default;

void TReportDlg::AddLine(const QString &text)
{
    m_form->AddLine(text);
}

void TReportDlg::AddLines(const QStringList &lines)
{
    for (const QString &line : lines)
        AddLine(line);
}

void TReportDlg::AddWrappedText(const QString &text)
{
    AddLines(WrapReportText(text));
}

void TReportDlg::Execute(const QString &caption)
{
    // Window lists and screen readers name every window: one shown without a
    // caption is called a report.
    const QString title = caption.isEmpty() ? GlobalString(ReportTitle) : caption;
    m_form->setWindowTitle(title);
    m_form->ReportMemo->setAccessibleName(title);
    m_form->ReportMemo->moveCursor(QTextCursor::Start);
    m_form->exec();
}

QStringList TReportDlg::Lines() const
{
    return m_form->Lines();
}
