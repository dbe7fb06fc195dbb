/*
 * Wraps one check box as a macro row and turns the user's clicks on it into signals for its owner.
 */
#include "Form.h"
#include "ui_Form.h"

Form::Form(QWidget* parent) : QWidget(parent), ui(new Ui::Form)
{
    ui->setupUi(this);
    // Qt runs slots in connection order, so the row is reported before the counting. setChecked
    // emits no clicked, so the changes made while counting start no new round.
    connect(ui->checkBox, &QCheckBox::clicked, this, &Form::slot_rowSelected);
    connect(ui->checkBox, &QCheckBox::clicked, this, &Form::slot_chekIsChecked);
}

Form::~Form()
{
    delete ui;
}

bool Form::IsChecked() const
{
    return ui->checkBox->isChecked();
}

void Form::Toggle()
{
    ui->checkBox->setChecked(!ui->checkBox->isChecked());
}

void Form::SetCheckText(const QString& text)
{
    ui->checkBox->setText(text);
}

void Form::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

void Form::slot_rowSelected()
{
    emit sig_rowSelected(m_row);
}

void Form::slot_chekIsChecked()
{
    const bool checked = ui->checkBox->isChecked();
    ui->checkBox->setChecked(false);
    if (checked) {
        emit sig_countChecked();
        ui->checkBox->setChecked(true);
    }
}
