#pragma once
// One row of the key setting dialog's macro list: a check box with the
// macro's name, the row's index and the macro file's path.
//
// A click on the box first reports the row (sig_rowSelected); then, when the
// click checked the box, the box is unchecked for a moment while the dialog
// counts the other checked rows (sig_countChecked) and may uncheck one to
// stay within its limit, and is checked again afterwards.
#include <QString>
#include <QWidget>

namespace Ui {
class Form;
}

class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    bool IsChecked() const;
    QString GetName() const { return m_path; } // the macro file's path
    void SetName(const QString& path) { m_path = path; }
    void Toggle();
    void SetRow(int row) { m_row = row; }
    int row() const { return m_row; }
    void SetCheckText(const QString& text);
    void setChecked(bool checked);

signals:
    void sig_rowSelected(int row);
    void sig_countChecked();

private slots:
    void slot_rowSelected();
    void slot_chekIsChecked();

private:
    Ui::Form* ui;
    int m_row = 0;
    QString m_path;
};
