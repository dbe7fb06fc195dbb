// GIO's headers first: their struct members named "signals" would meet Qt's
// keyword macro otherwise.
#include <gio/gio.h>

#include "GnomePointerSpeed.h"

#include "PointerAccelScale.h"
#include "ProgramLog.h"

#include <QFile>

#include <cstring>

namespace {
// GSettings' own backend of last resort keeps values in the process only.
bool storesInMemoryOnly(GSettings* settings)
{
    // The property read hands over a reference of its own, released below once the type name is
    // compared.
    GObject* backend = nullptr;
    g_object_get(settings, "backend", &backend, nullptr);
    if (!backend)
        return true;
    const bool memory = std::strcmp(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
    g_object_unref(backend);
    return memory;
}

// Returns a schema reference the caller must release, or null. A named folder is searched alone,
// without the system's schemas behind it: it gets no parent source and the lookup does not
// recurse.
GSettingsSchema* lookUpSchema(const QString& schemaFolder)
{
    if (schemaFolder.isEmpty()) {
        // Null when no schema is installed at all.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        // TRUE also searches the parent sources, since the default source chains several folders.
        return source ? g_settings_schema_source_lookup(source, GnomePointerSpeed::kSchemaId, TRUE)
                      : nullptr;
    }
    GError* error = nullptr;
    GSettingsSchemaSource* source = g_settings_schema_source_new_from_directory(
        QFile::encodeName(schemaFolder).constData(), nullptr, FALSE, &error);
    if (!source) {
        qCDebug(programLog) << "GNOME pointer speed: no schemas in" << schemaFolder << ":"
                            << (error ? error->message : "");
        g_clear_error(&error);
        return nullptr;
    }
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, GnomePointerSpeed::kSchemaId, FALSE);
    // The schema holds what it needs of its source, so releasing this reference leaves it valid.
    g_settings_schema_source_unref(source);
    return schema;
}

bool hasDoubleSpeedKey(GSettingsSchema* schema)
{
    // Asking for a key the schema lacks is a fatal error in GIO, so its presence is tested first.
    if (!g_settings_schema_has_key(schema, GnomePointerSpeed::kSpeedKey))
        return false;
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, GnomePointerSpeed::kSpeedKey);
    const bool isDouble =
        g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_DOUBLE);
    g_settings_schema_key_unref(key);
    return isDouble;
}
} // namespace

GnomePointerSpeed::GnomePointerSpeed(GSettings* settings) : m_settings(settings) {}

GnomePointerSpeed::~GnomePointerSpeed()
{
    g_object_unref(m_settings);
}

std::unique_ptr<GnomePointerSpeed> GnomePointerSpeed::open(const QString& schemaFolder)
{
    GSettingsSchema* schema = lookUpSchema(schemaFolder);
    if (!schema)
        return nullptr;
    // The type matters because the speed is later read and written as a double without a further
    // check.
    if (!hasDoubleSpeedKey(schema)) {
        g_settings_schema_unref(schema);
        return nullptr;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    // From here the object owns the settings, so both early returns below release them through the
    // destructor.
    std::unique_ptr<GnomePointerSpeed> speed(new GnomePointerSpeed(settings));
    if (storesInMemoryOnly(settings)) {
        qCDebug(programLog) << "GNOME pointer speed: GSettings keeps nothing (memory backend)";
        return nullptr;
    }
    if (!g_settings_is_writable(settings, kSpeedKey)) {
        qCDebug(programLog) << "GNOME pointer speed: the setting is locked";
        return nullptr;
    }
    return speed;
}

std::optional<int> GnomePointerSpeed::pointerSpeed() const
{
    // A key the user never set reads as the schema's default, so there is a value to convert even
    // then.
    return PointerAccelScale::pointerSpeedOfAccel(g_settings_get_double(m_settings, kSpeedKey));
}

bool GnomePointerSpeed::setPointerSpeed(int speed)
{
    // The backend (dconf on the desktop) writes on its own; no wait here.
    return g_settings_set_double(m_settings, kSpeedKey,
                                 PointerAccelScale::accelOfPointerSpeed(speed));
}
