#pragma once
// The window's way onto the pairing page and back: the page shown before,
// where its way back leads, is kept here; while the pairing page is up, both
// covers lie over the tabs and the bottom row. The window says what the
// pairing does (its stop, its result's notices).
#include <QObject>

class CodeWidget;
class QStackedWidget;
class QWidget;

class PairingPageFlow : public QObject
{
    Q_OBJECT
public:
    // The index of the pairing page in the window's stack of pages.
    static constexpr int kPairingPage = 5;

    PairingPageFlow(QStackedWidget* pages, QWidget* topCover, QWidget* bottomCover,
                    CodeWidget* pairingPage, QObject* parent);

    bool isShown() const;
    // Onto its first step (the instructions with the pair button).
    void enter();
    // The pairing runs: its second step.
    void showRunning();
    // Back to the page the user came from, the covers gone; that page's
    // index, whose tab the window marks.
    int leave();
    // Away to another page (the mouse went away): the covers stay as the
    // window has them.
    void leaveFor(int page);

private:
    QStackedWidget* const m_pages;
    QWidget* const m_topCover;
    QWidget* const m_bottomCover;
    CodeWidget* const m_pairingPage;
    int m_pageBefore = 3;
};
