/*
 * Reads a show's networks file and models file into a preview, with every model placed on its
 * port. Once controllers are found, it runs the import's own matching and builds one port sheet
 * for each matched entry. planShowPorts does nothing unless the preview is ok. It fills
 * preview.networks.plan in place, so the preview reflects the latest match.
 */
#include "link/ops/ShowPorts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "link/show/XLightsModelsFile.h"

namespace glintra::ops {

namespace {

// The xLights controllers an import entry stands for: those active at its IP (the import makes
// one controller of them), or the one it names.
std::vector<std::string> membersOf(const show::ImportEntry& entry,
                                   const show::XNetworksFile& file) {
    std::vector<std::string> names;
    for (const show::XController& c : file.controllers) {
        if (c.active && c.ip == entry.ip) names.push_back(c.name);
    }
    if (names.empty()) names.push_back(entry.name);
    return names;
}

}  // namespace

ShowPortsPreview readShowPorts(const QString& show) {
    ShowPortsPreview preview;
    const QString networksPath = networksFileOf(show);
    preview.modelsPath =
        QFileInfo(networksPath).dir().filePath(QString::fromLatin1(kModelsFileName));
    // A show without its models file has no port sheet: that is the reason it cannot be used.
    if (QFileInfo::exists(networksPath) && !QFileInfo::exists(preview.modelsPath)) {
        preview.error = show::readModelsFile(preview.modelsPath).error;
        return preview;
    }
    preview.networks = readXLightsImport(networksPath);
    if (!preview.networks.ok()) {
        preview.error = preview.networks.error;
        return preview;
    }
    // A networks preview without models is an error for port sheets, worded by the models reader.
    if (!preview.networks.models) {
        preview.error = show::readModelsFile(preview.modelsPath).error;
        return preview;
    }
    preview.models = preview.networks.models->file;
    preview.ports = preview.networks.models->ports;
    preview.notes = preview.networks.notes;
    return preview;
}

std::vector<ControllerSheet> planShowPorts(ShowPortsPreview& preview,
                                           std::span<const TGlintraCtrl> found) {
    std::vector<ControllerSheet> sheets;
    if (!preview.ok()) return sheets;
    // The match is the import's own, so a sheet goes to the same controller the import would
    // configure.
    planXLightsImport(preview.networks, found);
    for (const show::ImportEntry& entry : preview.networks.plan.entries) {
        // Entries matched to no found controller get no sheet.
        if (!entry.listed) continue;
        const std::vector<std::string> names = membersOf(entry, preview.networks.file);
        std::vector<show::ControllerPort> ports;
        // Only ports that belong to one of the member names are kept, in the port plan's order.
        std::copy_if(preview.ports.ports.begin(), preview.ports.ports.end(),
                     std::back_inserter(ports), [&](const show::ControllerPort& p) {
                         return std::find(names.begin(), names.end(), p.controller) != names.end();
                     });
        // The found controller's record is passed along with the ports and models to build the
        // sheet.
        sheets.push_back({*entry.listed, entry.ip,
                          show::portSheet(entry.name, show::spansOf(preview.networks.file, names),
                                          ports, preview.models.models, found[*entry.listed])});
    }
    return sheets;
}

}  // namespace glintra::ops
