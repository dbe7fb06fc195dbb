#include "CodeWidget.h"
#include "ui_CodeWidget.h"

#include "AnalyticsEventNames.h"
#include "PageStack.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

#include <utility>

namespace {
constexpr int kPairText = 65;
constexpr int kStopText = 106;
constexpr int kReceiverText = 107;
constexpr int kPowerOffText = 108;
constexpr int kPairButtonText = 109;
constexpr int kPowerOnText = 110;
constexpr int kThreeKeysText = 111;
constexpr int kBackText = 415;

const char* const kPairingScreen = "对码界面";
} // namespace

CodeWidget::CodeWidget(QWidget* parent) : QWidget(parent), ui(new Ui::CodeWidget)
{
    ui->setupUi(this);
    // The steps' five pictures are the largest the window loads, and the
    // page is not shown at start: their rules wait for its first show, so
    // the start neither decodes them nor styles them (before the stack
    // below shows a step, which styles what it holds).
    for (QLabel* picture : {ui->label, ui->label_3, ui->label_4, ui->label_2, ui->label_5}) {
        m_pictureSheets.append({picture, picture->styleSheet()});
        setStyleSheetWhenChanged(picture, QString());
    }
    // Its pages are made inside the stack (see PageStack); the second one is
    // the form's first on show.
    ui->stackedWidget_Code->stackChildPages();
    ui->stackedWidget_Code->setCurrentIndex(1);
    // Nothing offers stopping a pairing: it ends by itself within 20 s.
    // Before it starts, the first step's button (and Escape) lead back.
    ui->pushButton_stopCode_3->hide();
    setFocusPolicy(Qt::StrongFocus);
    setTexts();
}

void CodeWidget::showEvent(QShowEvent* event)
{
    for (const auto& sheet : std::exchange(m_pictureSheets, {}))
        setStyleSheetWhenChanged(sheet.first, sheet.second);
    QWidget::showEvent(event);
}

CodeWidget::~CodeWidget()
{
    delete ui;
}

void CodeWidget::setTexts()
{
    setElidedLabelText(ui->receiverLabel, translatedText(kReceiverText));
    setElidedLabelText(ui->closeMousePowerLabel, translatedText(kPowerOffText));
    setElidedLabelText(ui->clickMacthButtonLabel, translatedText(kPairButtonText));
    setElidedLabelText(ui->label_code_3_5, translatedText(kPairText));
    setElidedLabelText(ui->openMousePowerLabel, translatedText(kPowerOnText));
    setElidedLabelText(ui->pressLeftMiddleRightLabel, translatedText(kThreeKeysText));
    setElidedButtonText(ui->pushButton_code, translatedText(kPairText), 1.0);
    setElidedButtonText(ui->pushButton_stopCode, translatedText(kBackText), 1.0);
}

void CodeWidget::showCodePage1()
{
    ui->stackedWidget_Code->setCurrentWidget(ui->page_code_1);
    ui->pushButton_stopCode->setEnabled(true);
    // Escape reaches the page.
    setFocus();
}

bool CodeWidget::canGoBack() const
{
    return ui->stackedWidget_Code->currentWidget() == ui->page_code_1 &&
           ui->pushButton_stopCode->isEnabled();
}

void CodeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (canGoBack())
            on_pushButton_stopCode_clicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CodeWidget::showCodePage2()
{
    ui->stackedWidget_Code->setCurrentWidget(ui->page_code_2);
}

void CodeWidget::sendUIEvent(const QString& name)
{
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, name + GA_BUTTON, GA_PAGE_MATCH_CODE,
                                    QString::fromUtf8(kPairingScreen));
}

void CodeWidget::on_pushButton_code_clicked()
{
    sendUIEvent(translatedText(kPairText));
    // The pairing starts: no way back until the device controller answers.
    ui->pushButton_stopCode->setEnabled(false);
    emit sig_startCode();
}

void CodeWidget::on_pushButton_stopCode_3_clicked()
{
    sendUIEvent(translatedText(kStopText));
    emit sig_stopCode();
}

void CodeWidget::on_pushButton_stopCode_clicked()
{
    sendUIEvent(translatedText(kBackText));
    emit sig_stopCode();
}
