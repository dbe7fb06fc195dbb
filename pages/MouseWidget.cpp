/*
 * Shows one mouse model as a tile and turns it between a coloured chosen look and a grey one. A
 * click on a selectable tile chooses it and emits its type, so that the owner can grey the other
 * tiles; the tile knows nothing of them. The stored type must be current before the selection is
 * drawn, because the picture's path is built from both.
 */
#include "MouseWidget.h"
#include "ui_MouseWidget.h"

#include "Paths.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"

namespace {
constexpr int kNoticeText = 200; // a connected mouse

struct ProductName
{
    int mouseType;
    const char* name;
};
// Models whose tile carries the product's own name.
constexpr ProductName kProductNames[] = {
    {11, "Ironmantis QZR07"},
};

// Resource paths are case-sensitive, so the picture files must be named in upper case too.
QString familyPictureKey(int mouseType)
{
    return MouseFamilyName(mouseType).toUpper();
}
} // namespace

// The table wins over the family key: type 11 gets its table name, a type without a row its family
// name in capitals.
QString mouseTileName(int mouseType)
{
    for (const ProductName& row : kProductNames)
        if (row.mouseType == mouseType)
            return QString::fromLatin1(row.name);
    return familyPictureKey(mouseType);
}

MouseWidget::MouseWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::MouseWidget), m_notice(kNoticeText)
{
    ui->setupUi(this);
    setFixedSize(size()); // the form's size; the tile has no layout to ask
    ui->warningLabel->hide();
    setTexts();
}

MouseWidget::~MouseWidget()
{
    delete ui;
}

void MouseWidget::setTexts()
{
    setElidedLabelText(ui->warningLabel, translatedText(m_notice));
}

void MouseWidget::setNotice(int textNumber)
{
    // The number is kept rather than the text, so setTexts can translate it again at a later call.
    m_notice = textNumber;
    setTexts();
}

void MouseWidget::setMouseWidget(int type, bool selected, bool selectable)
{
    // The type goes first: setSelected reads m_mouseType to pick the picture.
    setMouseType(type);
    setSelected(selected);
    setSelectable(selectable);
}

void MouseWidget::setMouseType(int type)
{
    m_mouseType = type;
    ui->mouseNameLabel->setText(mouseTileName(type));
}

void MouseWidget::setSelected(bool selected)
{
    m_selected = selected;
    const QString titleSuffix = selected ? QString() : QStringLiteral(" copy");
    const QString pictureSuffix = selected ? QString() : QStringLiteral("_ash");
    setStyleSheetWhenChanged(
        ui->mouseTitleLabel,
        QStringLiteral("border-image: url(:/picture/picture/main_icon_title_biaoti%1.png)")
            .arg(titleSuffix));
    // A chosen tile uses the family key plus ".png", a grey one the key plus "_ash.png".
    setStyleSheetWhenChanged(ui->mousePictureLabel,
                             QStringLiteral("border-image: url(:/picture/picture/%1%2.png);")
                                 .arg(familyPictureKey(m_mouseType), pictureSuffix));
    setStyleSheetWhenChanged(ui->mouseNameLabel, selected ? QStringLiteral("color:white;")
                                                          : QStringLiteral("color:gray;"));
    ui->warningLabel->setVisible(selected);
}

void MouseWidget::setSelectable(bool on)
{
    m_selectable = on;
    ui->selectButton->setEnabled(on);
}

void MouseWidget::on_selectButton_clicked()
{
    if (!m_selectable)
        return;
    // setSelected itself emits nothing; only a click reports a choice.
    setSelected(true);
    emit sig_OtherMouseBeGray(m_mouseType);
}
