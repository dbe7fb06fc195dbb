#pragma once
// One model's tile in the firmware update dialog: its title, name and
// picture, grey while another model is chosen, and the notice under it while
// it is the chosen one.
#include <QString>
#include <QWidget>

namespace Ui {
class MouseWidget;
}

// The name a tile shows: the product's own name where it has one, else the
// upper-case picture family key.
QString mouseTileName(int mouseType);

class MouseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MouseWidget(QWidget* parent = nullptr);
    ~MouseWidget() override;

    void setMouseWidget(int type, bool selected, bool selectable);
    void setMouseType(int type);
    void setSelected(bool selected);
    void setSelectable(bool on);
    int mouseType() const { return m_mouseType; }
    bool isSelected() const { return m_selected; }
    bool isSelectable() const { return m_selectable; }
    // The notice under the chosen tile: what the mouse is (connected, in
    // update mode, only chosen), as a text number.
    void setNotice(int textNumber);
    int notice() const { return m_notice; }
    void setTexts();

signals:
    void sig_OtherMouseBeGray(int mouseType); // this tile was chosen

private slots:
    void on_selectButton_clicked();

private:
    Ui::MouseWidget* ui;
    int m_mouseType = 0;
    bool m_selected = false;
    bool m_selectable = false;
    int m_notice;
};
