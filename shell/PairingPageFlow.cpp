/*
 * Switches the window's page stack to the pairing page and back. Entering stores the current index
 * and shows both covers; leave restores that index and hides them, while leaveFor changes only the
 * stack.
 */
#include "PairingPageFlow.h"

#include "CodeWidget.h"
#include "StyleSheetChange.h"

#include <QStackedWidget>

PairingPageFlow::PairingPageFlow(QStackedWidget* pages, QWidget* topCover, QWidget* bottomCover,
                                 CodeWidget* pairingPage, QObject* parent)
    : QObject(parent), m_pages(pages), m_topCover(topCover), m_bottomCover(bottomCover),
      m_pairingPage(pairingPage)
{
}

bool PairingPageFlow::isShown() const
{
    return m_pages->currentIndex() == kPairingPage;
}

// Called again while page 5 is up, it keeps the index stored first; storing 5 would make leave
// return to the pairing page itself.
void PairingPageFlow::enter()
{
    // Its way back leads to the page the user came from.
    if (!isShown())
        m_pageBefore = m_pages->currentIndex();
    m_topCover->show();
    m_bottomCover->show();
    setStyleSheetWhenChanged(m_topCover, QStringLiteral("background-color:black;"));
    m_pages->setCurrentIndex(kPairingPage);
    m_pairingPage->showCodePage1();
}

void PairingPageFlow::showRunning()
{
    m_pairingPage->showCodePage2();
}

int PairingPageFlow::leave()
{
    m_pages->setCurrentIndex(m_pageBefore);
    m_topCover->hide();
    m_bottomCover->hide();
    return m_pageBefore;
}

void PairingPageFlow::leaveFor(int page)
{
    m_pages->setCurrentIndex(page);
}
