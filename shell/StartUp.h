#pragma once
// The steps of start-up that main runs in order.
#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <thread>

// The application id of the single-instance check, and the message a second
// start sends to the first.
inline const QString kApplicationId = QStringLiteral("KX810");
inline const QString kApplicationName = QStringLiteral("IronmantisQZR07Driver");
inline const QString kApplicationVersion = QStringLiteral("0.9.013950.0311");
// How long a thread of Qt's global thread pool waits for a task before it
// ends (Qt's own default is 30 s).
inline constexpr int kPoolThreadExpiryMs = 2000;
inline const QString kStyleSheetResource = QStringLiteral(":/qss/qss/myStyle.qss");

// True when some argument is exactly "-d": messages then go to the log file.
bool argumentsRequestFileLog(int argc, const char* const argv[]);


// Registers one font file; the font of its first family, or a default font.
QFont loadFontFile(const QString& path);
// Registers every file of {app}/Font.
void loadFontFolder();
// The style sheet's font family is not installed here; let it resolve to
// its installed twin so every script renders.
void substituteMissingFonts();

// Translation row of a system language.
int languageRowFor(QLocale::Language language);
void setLanguageRow(int row);
void loadSysLanguage();

// Loads the system's font configuration on a thread of its own from its
// construction; the destructor waits for it. Made first in main, so the
// configuration is ready when the first widget asks for a font.
class FontConfigurationWarmUp
{
public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();
    // Waits until the configuration is loaded. The first widget asks for a
    // font; were the load not done by then, the library would build a
    // second configuration of its own on the asking thread, the whole work
    // again, where waiting for the rest of the first costs less.
    void waitUntilLoaded();
    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

private:
    std::thread m_thread;
};

// The compiled-in style sheet, or "" when it cannot be opened.
QString readStyleSheet();
