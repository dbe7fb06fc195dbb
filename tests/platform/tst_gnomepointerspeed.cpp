// The GNOME desktop's pointer speed through GSettings, with no desktop: a
// schema of our own with the desktop's id and key, compiled into a
// temporary folder (GSETTINGS_SCHEMA_DIR), and GSettings' keyfile backend in
// a temporary configuration folder, whose file tells what was stored.
#include "GnomePointerSpeed.h"

#include <QtTest>

#include <cmath>

namespace {
QByteArray schemaXml(const char* type)
{
    return QByteArray("<schemalist>\n"
                      "  <schema id=\"org.gnome.desktop.peripherals.mouse\"\n"
                      "          path=\"/org/gnome/desktop/peripherals/mouse/\">\n"
                      "    <key name=\"speed\" type=\"") +
           type +
           "\">\n"
           "      <default>0</default>\n"
           "    </key>\n"
           "  </schema>\n"
           "</schemalist>\n";
}

// Compiles a schema into the folder; the error when it fails.
QString compileSchema(const QString& folder, const QByteArray& xml)
{
    QFile file(folder + "/test-mouse.gschema.xml");
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return "cannot write " + file.fileName();
    file.close();
    const QString compiler = QStandardPaths::findExecutable("glib-compile-schemas");
    if (compiler.isEmpty())
        return "glib-compile-schemas not found (Debian libglib2.0-bin)";
    QProcess process;
    process.start(compiler, {folder});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "glib-compile-schemas failed: " + process.readAllStandardError();
    return QString();
}

// The speed the keyfile backend holds on disk, NaN when none.
double storedSpeed(const QString& keyfile)
{
    QFile file(keyfile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nan("");
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inGroup = line == "[org/gnome/desktop/peripherals/mouse]";
        else if (inGroup && line.startsWith("speed="))
            return line.mid(6).toDouble();
    }
    return std::nan("");
}
} // namespace

class TstGnomePointerSpeed : public QObject
{
    Q_OBJECT
public:
    // GLib reads its folders once per process: they are set before it runs.
    static QTemporaryDir& root()
    {
        static QTemporaryDir dir;
        return dir;
    }
    static void prepareEnvironment()
    {
        QDir(root().path()).mkpath("schemas");
        QDir(root().path()).mkpath("config/glib-2.0/settings");
        qputenv("GSETTINGS_SCHEMA_DIR", (root().path() + "/schemas").toLocal8Bit());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", (root().path() + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root().path() + "/data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (root().path() + "/data").toLocal8Bit());
        // The desktop holds a speed the program never set.
        QFile keyfile(keyfilePath());
        if (keyfile.open(QIODevice::WriteOnly))
            keyfile.write("[org/gnome/desktop/peripherals/mouse]\nspeed=0.5\n");
    }
    static QString keyfilePath() { return root().path() + "/config/glib-2.0/settings/keyfile"; }

private slots:
    void initTestCase()
    {
        QVERIFY(root().isValid());
        const QString error = compileSchema(root().path() + "/schemas", schemaXml("d"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void theDesktopsOwnSpeedShows()
    {
        const std::unique_ptr<GnomePointerSpeed> gnome = GnomePointerSpeed::open();
        QVERIFY(gnome);
        QCOMPARE(gnome->pointerSpeed(), std::optional<int>(15));
    }

    void writeAndReadBack_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("readBack");
        QTest::newRow("slowest") << 1 << -0.9 << 1;
        QTest::newRow("normal") << 10 << 0.0 << 10;
        QTest::newRow("13") << 13 << 0.3 << 13;
        QTest::newRow("fastest") << 20 << 1.0 << 20;
        QTest::newRow("below the range") << -4 << -1.0 << 1;
        QTest::newRow("above the range") << 99 << 1.0 << 20;
    }
    void writeAndReadBack()
    {
        QFETCH(int, speed);
        QFETCH(double, stored);
        QFETCH(int, readBack);
        const std::unique_ptr<GnomePointerSpeed> gnome = GnomePointerSpeed::open();
        QVERIFY(gnome);
        QVERIFY(gnome->setPointerSpeed(speed));
        QVERIFY2(std::fabs(storedSpeed(keyfilePath()) - stored) < 1e-9,
                 qPrintable(QString::number(storedSpeed(keyfilePath()))));
        QCOMPARE(gnome->pointerSpeed(), std::optional<int>(readBack));
        // A later start reads what the desktop now holds.
        QCOMPARE(GnomePointerSpeed::open()->pointerSpeed(), std::optional<int>(readBack));
    }

    // Without the desktop's schema, or with one whose key is not the
    // desktop's, GNOME's path does not serve.
    void aSchemaThatIsMissing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("no schema at all") << QByteArray();
        QTest::newRow("another schema")
            << QByteArray("<schemalist><schema id=\"org.example.other\" path=\"/org/example/\">"
                          "<key name=\"speed\" type=\"d\"><default>0</default></key>"
                          "</schema></schemalist>");
        QTest::newRow("speed of another type") << schemaXml("i");
        QTest::newRow("no speed key")
            << QByteArray("<schemalist><schema id=\"org.gnome.desktop.peripherals.mouse\" "
                          "path=\"/org/gnome/desktop/peripherals/mouse/\">"
                          "<key name=\"accel-profile\" type=\"s\"><default>'default'</default>"
                          "</key></schema></schemalist>");
    }
    void aSchemaThatIsMissing()
    {
        QFETCH(QByteArray, xml);
        QTemporaryDir folder;
        if (!xml.isEmpty()) {
            const QString error = compileSchema(folder.path(), xml);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QVERIFY(!GnomePointerSpeed::open(folder.path()));
    }
};

int main(int argc, char** argv)
{
    TstGnomePointerSpeed::prepareEnvironment();
    QCoreApplication app(argc, argv);
    TstGnomePointerSpeed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gnomepointerspeed.moc"
