#pragma once

// xLights keeps the props of a show in xlights_rgbeffects.xml: a root "xrgb" element, and under
// its "models" element one "model" element per prop. A model names its type in DisplayAs
// ("Single Line", "Arches", "Tree 360", "Custom", "DmxMovingHead"...), its size in parm1, parm2
// and parm3 (whose meaning depends on the type), its pixels' colour layout in StringType, and
// where its first channel lies in StartChannel. The optional "ControllerConnection" child says
// which controller output drives it and with which per-port settings. This header holds the
// file's content as plain values; the link layer's XML reader fills them, the rules count nodes
// and resolve start channels from them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace glintra::show {

// The settings xLights keeps per model for the controller output it sits on. A setting the file
// does not hold stays empty: xLights then leaves the port's own setting alone.
struct XControllerConnection {
    std::string protocol;     // "ws2811", "dmx"... as xLights writes it
    int64_t port = 0;         // 1-based output; 0 when the model is on no port
    int64_t smartRemote = 0;  // 0 none, 1 = A, 2 = B...
    std::string smartRemoteType;
    std::optional<std::string> colorOrder;  // "RGB", "GRBW"...
    std::optional<int64_t> reverse;         // 1 when the port runs backwards
    std::optional<int64_t> groupCount;
    std::optional<int64_t> brightness;  // percent
    std::optional<double> gamma;
    std::optional<int64_t> zigZag;
    // Nulls before the first pixel ("nullNodes") and after the last ("endNullNodes").
    std::optional<int64_t> startNulls;
    std::optional<int64_t> endNulls;
    // How the strings of a model with several strings continue past its first port on smart
    // remotes: up to "SRMaxCascade" remotes in a row, and with SRCascadeOnPort="TRUE" along the
    // remotes of one port before the next port.
    int64_t smartRemoteMaxCascade = 1;
    bool smartRemoteCascadeOnPort = false;
    // "ts": how many of the model's strings are wired as one physical string on an output.
    std::optional<int64_t> stringsPerOutput;
    bool operator==(const XControllerConnection&) const = default;
};

struct XModel {
    std::string name;
    std::string displayAs;
    // Absent attributes stay empty; each type's rule then uses xLights' own default. Newer
    // xLights names the sizes after what they mean (NumStrings, NodesPerArch, TopNodes...); the
    // reader puts those in the parm they replace, and they win over a parm written beside them.
    std::optional<int64_t> parm1;
    std::optional<int64_t> parm2;
    std::optional<int64_t> parm3;
    std::string stringType = "RGB Nodes";  // xLights' default when the file names none
    std::string startChannel = "1";        // xLights' default when the file names none
    std::string modelChain;                // ">Other" or "Beginning" or empty
    std::string controller;                // the controller's name, or empty
    bool active = true;
    std::optional<XControllerConnection> connection;

    // Custom models and poly lines keep their number of strings apart from the parms
    // ("CustomStrings", "PolyStrings"); empty when the file names none (one string).
    std::optional<int64_t> stringCount;

    // With Advanced="1" each string has its own start channel, in the StartChannel forms, as
    // "String1", "String2"... (index 0 is String1). A string without one follows the previous.
    bool individualStartChannels = false;
    std::map<int64_t, std::string> stringStartChannels;

    // Poly lines: the points of the line, the lights per drop, and with IndivSegs="1" the drop
    // points of each segment ("Seg1" is segment 0).
    std::optional<int64_t> numPoints;
    bool individualSegments = false;
    std::string dropPattern = "1";
    std::map<int64_t, int64_t> segments;

    // Custom models: the node numbers laid out on a grid, as rows separated by ";" and layers by
    // "|" (CustomModel), or as "node,row,col[,layer];..." (CustomModelCompressed, which newer
    // xLights reads first when present).
    std::string customModel;
    std::string customModelCompressed;

    // A "Superstring" has one channel per colour listed as SuperStringColour0, 1...
    int64_t superStringColours = 0;

    int line = 0;  // where the file declares it, for messages
    // Attributes the reader could not take (a parm that is not a whole number...).
    std::vector<std::string> problems;
};

struct XModelsFile {
    std::vector<XModel> models;  // in the file's order
};

}  // namespace glintra::show
