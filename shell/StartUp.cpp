#include "StartUp.h"

#include "AppDir.h"
#include "JsonHandle.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "TranslateArray.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QList>

#include <cstring>
#include <fontconfig/fontconfig.h>

bool argumentsRequestFileLog(int argc, const char* const argv[])
{
    // Compared as bytes: "-d" reads the same in every locale's encoding, and
    // no text is decoded before the application object sets the locale up.
    for (int i = 0; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-d") == 0)
            return true;
    return false;
}

QFont loadFontFile(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id == -1) {
        qCDebug(programLog) << "error : addApplicationFont" << path;
        return QFont();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCDebug(programLog) << "error : QFontDatabase::applicationFontFamilies" << path;
        qCDebug(programLog) << "error : addApplicationFont" << path;
        return QFont();
    }
    QFont font(families.first());
    font.setWeight(50);
    qCDebug(programLog) << "Add Font : " << font.toString();
    return font;
}

void loadFontFolder()
{
    const QString folder = ReadOnlyDataPath() + "/Font";
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& entry : entries)
        loadFontFile(folder + "/" + entry);
}

void substituteMissingFonts()
{
    // A substitute is used only where the family itself is not installed,
    // so the list can be set without asking the font database (which would
    // load every font's description before the window needs one).
    QFont::insertSubstitutions(QStringLiteral("Source Han Sans CN"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                                QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
}

int languageRowFor(QLocale::Language language)
{
    static const QHash<int, int> rows = {
        {QLocale::Chinese, 0},    {QLocale::Korean, 2},     {QLocale::Albanian, 3},
        {QLocale::German, 4},     {QLocale::Italian, 6},    {QLocale::Spanish, 7},
        {QLocale::Dutch, 8},      {QLocale::Portuguese, 9}, {QLocale::Russian, 10},
        {QLocale::Ukrainian, 11},
    };
    return rows.value(int(language), 1);
}

void setLanguageRow(int row)
{
    // Kept for the life of the process, as every other store user keeps its own.
    static JsonHandle* const handle = new JsonHandle;
    handle->readTranslateArray(TranslateJsonPath(), TranslateArray, row);
}

void loadSysLanguage()
{
    const QLocale::Language language = QLocale().language();
    qCDebug(programLog) << "loadSysLanguage" << int(language);
    setLanguageRow(languageRowFor(language));
}

FontConfigurationWarmUp::FontConfigurationWarmUp()
    // The library builds its configuration once, safely from any thread; a
    // second caller meanwhile builds its own and keeps the first made.
    : m_thread([] { FcInit(); })
{
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    waitUntilLoaded();
}

void FontConfigurationWarmUp::waitUntilLoaded()
{
    if (m_thread.joinable())
        m_thread.join();
}

static void initShellResources()
{
    // The resources are compiled into this static library; a plain static
    // initialiser could be dropped by the linker.
    Q_INIT_RESOURCE(qss);
}

QString readStyleSheet()
{
    initShellResources();
    QFile file(kStyleSheetResource);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    qCDebug(programLog) << "open";
    return QString::fromUtf8(file.readAll());
}
