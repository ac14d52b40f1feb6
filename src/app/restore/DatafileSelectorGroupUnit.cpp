/*
 * Builds one white panel per kind of data file. A headline, a line and a rich-text description sit
 * above one TDatafileSelector per model row, stacked in a vertical layout. Row signals go to the
 * shared TODRMGroupModel with the row's index. After an action or target change every row is
 * redrawn from the model, since a change in one row may change others. m_rows[i] shows
 * model.Rows()[i], which relies on the model's row count staying as it was at construction.
 */
#include "app/restore/DatafileSelectorGroupUnit.h"

#include "app/controls/BgImgPanelUnit.h"
#include "app/controls/SkinPictures.h"
#include "app/restore/DatafileSelectorUnit.h"

#include <QLabel>
#include <QVBoxLayout>

TDatafileSelectorGroup::TDatafileSelectorGroup(QWidget *parent, const TODRMTexts &texts, TODRMGroupModel &model)
    : QFrame(parent), m_model(model), m_headline(new QLabel(this)), m_description(new QLabel(this))
{
    setObjectName(QStringLiteral("DatafileSelectorGroup%1").arg(model.Kind()));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    const int kind = model.Kind();
    // A kind other than personal or offline folders gets the database texts.
    const QString &headline = kind == TOLDataFile::PersonalFolders ? texts.PSTHeadline
                              : kind == TOLDataFile::OfflineFolders ? texts.OSTHeadline
                                                                    : texts.DatabaseHeadline;
    const QString &description = kind == TOLDataFile::PersonalFolders ? texts.PSTDescription
                                 : kind == TOLDataFile::OfflineFolders ? texts.OSTDescription
                                                                       : texts.DatabaseDescription;
    m_headline->setObjectName(QStringLiteral("HeadlineLb"));
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setText(headline);
    QFont bold = m_headline->font();
    bold.setBold(true);
    m_headline->setFont(bold);
    auto *line = new TBgImgPanel(this);
    line->setObjectName(QStringLiteral("LineImg"));
    line->SetBackgroundImg(LoadSkinPicture(QLatin1String(SkinNames::ODRMLine)));
    line->setFixedHeight(1);
    m_description->setObjectName(QStringLiteral("DescriptionLb"));
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    m_description->setText(description);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->setSpacing(0);
    auto *head = new QVBoxLayout;
    head->setContentsMargins(10, 0, 15, 0);
    head->setSpacing(5);
    head->addWidget(m_headline);
    head->addWidget(line);
    head->addWidget(m_description);
    layout->addLayout(head);
    layout->addSpacing(15);

    for (std::size_t i = 0; i < model.Rows().size(); ++i) {
        // Rows with an even index are shaded, so the shading alternates down the group.
        auto *row = new TDatafileSelector(this, texts, i % 2 == 0);
        row->setObjectName(QStringLiteral("DatafileSelector%1").arg(i));
        row->SetData(*model.Rows()[i].Datafile);
        row->SetExistingFiles(model.ExistingFiles());
        // Each lambda captures its row index i, the position by which the model knows the row.
        connect(row, &TDatafileSelector::OnRestoreActionChanged, this,
                [this, i](int index) { SelectorActionChanged(i, index); });
        connect(row, &TDatafileSelector::OnTargetFileChange, this,
                [this, i](int index) { SelectorTargetChanged(i, index); });
        // Folder edits go straight to the model without redrawing the rows.
        connect(row, &TDatafileSelector::OnTargetFolderEdited, this,
                [this, i](const QString &folder) { m_model.SetTargetFolder(i, folder); });
        layout->addWidget(row);
        m_rows.push_back(row);
    }
    ShowRows();
}

void TDatafileSelectorGroup::ShowRows()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->ShowRow(m_model.Rows()[i], m_model.ChosenTargetFile(i));
}

void TDatafileSelectorGroup::SelectorActionChanged(std::size_t row, int index)
{
    const std::vector<TOLDatafileRestoreAction> offered = OfferedActions(m_model.Rows()[row].SelectorType);
    // An index outside the offered list leaves the model unchanged, but the rows are still redrawn
    // from it.
    if (index >= 0 && index < int(offered.size()))
        m_model.SetRestoreAction(row, offered[std::size_t(index)]);
    ShowRows();
    emit OnChange();
}

void TDatafileSelectorGroup::SelectorTargetChanged(std::size_t row, int index)
{
    // Unlike an action change, a target change emits no OnChange.
    m_model.SetTargetFileIndex(row, index);
    ShowRows();
}
