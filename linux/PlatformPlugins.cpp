/*
 * Collects the keys of the Qt platform plugins, both those lying in folders and those linked into
 * the program. InstalledPlatformPlugins goes through the places in turn, AddFolder picks out the
 * libraries in a folder, and AddKeys appends the keys from each plugin's metadata to one shared
 * list. A plugin found in two places is listed twice, which does not affect a search for a key.
 */
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStaticPlugin>

// Read from each plugin's metadata, which the toolkit reads without loading the library, as it
// does itself to pick the plugin a key names.
namespace {
void AddKeys(const QJsonObject& metaData, std::vector<std::string>& keys) {
    // Plugins of another kind carry another interface id, and a library that is no Qt plugin has
    // no metadata; both add nothing.
    if (metaData.value(QLatin1String("IID")).toString() !=
        QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3")) {
        return;
    }
    const QJsonArray names =
        metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
    for (const QJsonValue& name : names) {
        // Lower case, to match what PluginKeys makes of the user's value.
        keys.push_back(name.toString().toLower().toStdString());
    }
}

void AddFolder(const QString& folder, std::vector<std::string>& keys) {
    // A folder that does not exist gives an empty list, so callers need not check first.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        if (QLibrary::isLibrary(file.fileName())) {
            AddKeys(QPluginLoader(file.absoluteFilePath()).metaData(), keys);
        }
    }
}
} // namespace

std::vector<std::string> InstalledPlatformPlugins(std::optional<std::string_view> pluginPath) {
    std::vector<std::string> keys;
    const QString given =
        pluginPath.has_value()
            ? QString::fromLocal8Bit(pluginPath->data(), static_cast<qsizetype>(pluginPath->size()))
            : qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!given.isEmpty()) {
        AddFolder(given, keys);
    }
    const QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        AddFolder(folder + QLatin1String("/platforms"), keys);
    }
    AddFolder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"), keys);
    // The program's own folder, which the toolkit searches once the application object exists.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The target is empty when the link cannot be read; this place is then skipped.
    if (!program.isEmpty()) {
        AddFolder(QFileInfo(program).path() + QLatin1String("/platforms"), keys);
    }
    const QList<QStaticPlugin> builtIn = QPluginLoader::staticPlugins();
    for (const QStaticPlugin& plugin : builtIn) {
        AddKeys(plugin.metaData(), keys);
    }
    return keys;
}
