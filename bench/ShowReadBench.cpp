// Reading a show: a generated show of 2000 models on 200 E1.31 controllers, read and planned as
// `glintra xlights ports` does before it asks any controller (both files read, each model's
// nodes and first channel worked out, the models placed on every controller's ports), against a
// bare XML read of the same two files in the same run (every element and attribute visited,
// nothing kept). Rounds alternate the two; the medians and their ratio are printed.
// Run by bench/show-read.
//
// Usage: show_read_bench [ROUNDS]
#include <time.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "link/ops/ShowPorts.h"

namespace {

// Universes are numbered across the whole show, so controller c (from 0) owns universes 4c+1 to
// 4c+4 and absolute channels c*2040+1 to c*2040+2040, because kChannelsPerController below is
// 4*510 = 2040.
constexpr int kControllers = 200;
constexpr int kUniversesPerController = 4;
constexpr int kChannelsPerUniverse = 510;
constexpr int kChannelsPerController = kUniversesPerController * kChannelsPerUniverse;
constexpr int kPortsPerController = 4;      // where models start
// With kControllers 200, main expects 200*6 = 1200 planned ports.
constexpr int kPortsUsedPerController = 6;  // with the arches spreading over two more
constexpr int kModelsPerController = 10;    // 2000 models in all

// A monotonic clock, so a change to the wall clock during a round cannot bend a timing.
long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Sorts its own copy; with an even count it takes the upper of the two middle values, e.g. 4
// values give index 2, and an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Zero-padded to three digits: c = 0 gives "Yard001", c = 199 gives "Yard200". misplacedPorts
// relies on this, reading the number back from the fifth character on.
QString controllerName(int c) {
    return QStringLiteral("Yard%1").arg(c + 1, 3, 10, QLatin1Char('0'));
}

QString controllerIp(int c) {
    return QStringLiteral("10.60.%1.%2").arg(c / 250).arg(c % 250 + 1);
}

// Each controller's element carries its IP. It is followed by one network element per universe,
// with the IP in ComPort, the running universe number in BaudRate and 510 in MaxChannels.
QByteArray networksXml() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Networks computer=\"show\">\n";
    int universe = 1;
    for (int c = 0; c < kControllers; ++c) {
        const QString ip = controllerIp(c);
        xml += QStringLiteral(R"(  <Controller Id="%1" Name="%2" Description="" Type="Ethernet" )"
                              R"(Vendor="" Model="" Variant="" AutoSize="0" ActiveState="Active" )"
                              R"(AutoLayout="1" AutoUpload="0" SuppressDuplicates="0" IP="%3" )"
                              R"(Protocol="E131" FPPProxy="" Priority="100">)")
                   .arg(c + 1)
                   .arg(controllerName(c), ip)
                   .toUtf8() +
               "\n";
        // universe advances here and is never reset per controller, which is what makes the
        // numbering show-wide.
        for (int u = 0; u < kUniversesPerController; ++u, ++universe) {
            xml += QStringLiteral(R"(    <network ComPort="%1" BaudRate="%2" NetworkType="E131" )"
                                  R"(MaxChannels="%3"/>)")
                       .arg(ip)
                       .arg(universe)
                       .arg(kChannelsPerUniverse)
                       .toUtf8() +
                   "\n";
        }
        xml += "  </Controller>\n";
    }
    return xml + "</Networks>\n";
}

// A custom model's grid: 12 columns by 8 rows, every third cell lit, numbered in order (32
// nodes).
QString customGrid() {
    // Cells are tested by their index over the whole grid, r*12+col, so indexes 0, 3, 6 and so on
    // through 93 are lit. That gives four nodes per row, in columns 0, 3, 6 and 9, for 32 in all.
    // Cells are joined by commas and rows by semicolons.
    QStringList rows;
    int node = 0;
    for (int r = 0; r < 8; ++r) {
        QStringList cells;
        for (int col = 0; col < 12; ++col) {
            cells << ((r * 12 + col) % 3 == 0 ? QString::number(++node) : QString());
        }
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

// The three numbers are written as the model's parm1, parm2 and parm3 attributes, in that order.
struct ModelShape {
    const char* displayAs;
    int parm1, parm2, parm3;
};

// Each controller's ten models, four ports. The first model on a port starts either at a
// channel of its controller ("!Name:ch") or at an absolute channel; the others follow the model
// before them (">Model:1"). Channels each port takes: 396, 450, 390, 306. The three arches on
// port 4 are three strings, so they spread over ports 4, 5 and 6 as xLights wires them.
struct ModelSlot {
    int port;
    ModelShape shape;
};
constexpr ModelSlot kSlots[kModelsPerController] = {
    {1, {"Single Line", 1, 60, 1}}, {1, {"Arches", 1, 40, 1}},    {1, {"Custom", 12, 8, 1}},
    {2, {"Tree 360", 1, 100, 4}},   {2, {"Poly Line", 1, 50, 1}}, {3, {"Horiz Matrix", 1, 100, 5}},
    {3, {"Single Line", 1, 30, 1}}, {4, {"Arches", 3, 10, 1}},    {4, {"Poly Line", 1, 40, 1}},
    {4, {"Custom", 12, 8, 1}},
};
// Controller-relative first channels, 1-based. Each is indexed by port - 1, so port 4 starts at
// channel 1401 of its controller.
constexpr int kPortFirstChannel[kPortsPerController] = {1, 401, 901, 1401};

// The start of each model is chosen by its slot. A model on the same port as the one before chains
// with ">Previous:1". The first model on an odd port (1 or 3) gets "!Yard001:1" or "!Yard001:901".
// The first on an even port gets an absolute channel, e.g. controller 1, port 2 gives 2040 + 401 =
// 2441.
QByteArray modelsXml() {
    const QString grid = customGrid();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrgb>\n  <models>\n";
    for (int c = 0; c < kControllers; ++c) {
        const QString controller = controllerName(c);
        int previousPort = 0;
        QString previous;
        for (int m = 0; m < kModelsPerController; ++m) {
            const ModelSlot& slot = kSlots[m];
            const QString name = QStringLiteral("%1 Prop%2").arg(controller).arg(m + 1);
            QString start;
            if (slot.port == previousPort) {
                // Written as "&gt;" because the text goes straight into an attribute; the XML
                // reader hands the program a plain ">".
                start = QStringLiteral("&gt;%1:1").arg(previous);
            } else if (slot.port % 2 == 1) {
                start =
                    QStringLiteral("!%1:%2").arg(controller).arg(kPortFirstChannel[slot.port - 1]);
            } else {
                start =
                    QString::number(c * kChannelsPerController + kPortFirstChannel[slot.port - 1]);
            }
            const QString displayAs = QString::fromLatin1(slot.shape.displayAs);
            xml += QStringLiteral(R"(    <model name="%1" DisplayAs="%2" StringType="RGB Nodes" )"
                                  R"(StartChannel="%3" Controller="%4" parm1="%5" parm2="%6" )"
                                  R"(parm3="%7" LayoutGroup="Default" Antialias="1" )"
                                  R"(PixelSize="2" Transparency="0" WorldPosX="%8" )"
                                  R"(WorldPosY="%9" WorldPosZ="0.000000" ScaleX="1.000000" )"
                                  R"(ScaleY="1.000000" ScaleZ="1.000000" RotateX="0.000000" )"
                                  R"(RotateY="0.000000" RotateZ="0.000000" versionNumber="7")")
                       .arg(name, displayAs, start, controller)
                       .arg(slot.shape.parm1)
                       .arg(slot.shape.parm2)
                       .arg(slot.shape.parm3)
                       .arg(c * 10.5 + m, 0, 'f', 6)
                       .arg(m * 3.25, 0, 'f', 6)
                       .toUtf8();
            // Custom models take the shared 32-node grid; Poly Lines take a two-point line along
            // X.
            if (displayAs == QLatin1String("Custom")) {
                xml += QStringLiteral(R"( CustomModel="%1")").arg(grid).toUtf8();
            } else if (displayAs == QLatin1String("Poly Line")) {
                xml += R"( NumPoints="2" PointData="0,0,0,100,0,0" DropPattern="1")";
            }
            xml += QStringLiteral(
                       ">\n      <ControllerConnection Port=\"%1\" Protocol=\"ws2811\" "
                       "colorOrder=\"GRB\"/>\n    </model>\n")
                       .arg(slot.port)
                       .toUtf8();
            // Remembered so the next model on the same port chains to this one.
            previousPort = slot.port;
            previous = name;
        }
    }
    return xml + "  </models>\n</xrgb>\n";
}

// True only when the file opens and every byte is written.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Every element and attribute of the file visited and dropped: what any reader of it pays.
long long bareRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QXmlStreamReader reader(file.readAll());
    long long seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        seen += reader.name().size();
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            seen += attribute.name().size() + attribute.value().size();
        }
    }
    return reader.hasError() ? -1 : seen;
}

struct Planned {
    bool ok = false;
    std::size_t ports = 0;
    std::size_t models = 0;
    std::size_t notes = 0;
    QString firstNote;
};

// Condenses one full read and plan into counts. When the preview is not ok, its error replaces any
// first note, so a failed read always prints its reason.
Planned readAndPlan(const QString& folder) {
    const glintra::ops::ShowPortsPreview preview = glintra::ops::readShowPorts(folder);
    Planned planned;
    planned.ok = preview.ok();
    planned.ports = preview.ports.ports.size();
    for (const auto& port : preview.ports.ports) planned.models += port.models.size();
    planned.notes = preview.notes.size();
    if (!preview.notes.isEmpty()) planned.firstNote = preview.notes.first();
    if (!planned.ok) planned.firstNote = preview.error;
    return planned;
}

// The ports whose first model does not start where the generator put it (absolute channels;
// ports 5 and 6 hold the second and third arch of port 4's arches, 10 nodes (30 channels) each).
std::size_t misplacedPorts(const QString& folder) {
    const glintra::ops::ShowPortsPreview preview = glintra::ops::readShowPorts(folder);
    std::size_t wrong = 0;
    for (const auto& port : preview.ports.ports) {
        // Takes the text after "Yard", e.g. "001" becomes 1, then subtracts 1 to get the index the
        // generator used.
        const int c = QString::fromStdString(port.controller).mid(4).toInt() - 1;
        const int p = static_cast<int>(port.port);
        const int64_t expected =
            int64_t{c} * kChannelsPerController +
            (p <= kPortsPerController ? kPortFirstChannel[p - 1]
                                      : kPortFirstChannel[3] + (p - kPortsPerController) * 30);
        if (port.models.empty() || port.models.front().firstChannel != expected) ++wrong;
    }
    return wrong;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one round, so the min and max over the timing lists below always have an element.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // The folder and both files are removed when folder goes out of scope at the end of main.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // The file names come from the program's own constants, so readShowPorts finds exactly these
    // files.
    const QString networksPath =
        QDir(folder.path()).filePath(QString::fromLatin1(glintra::ops::kNetworksFileName));
    const QString modelsPath =
        QDir(folder.path()).filePath(QString::fromLatin1(glintra::ops::kModelsFileName));
    const QByteArray networks = networksXml();
    const QByteArray models = modelsXml();
    if (!writeFile(networksPath, networks) || !writeFile(modelsPath, models)) {
        std::fprintf(stderr, "cannot write the show to %s\n", qPrintable(folder.path()));
        return 1;
    }
    std::printf(
        "show: %d controllers (%d universes each), %d models; networks file %lld KiB, "
        "models file %lld KiB\n",
        kControllers, kUniversesPerController, kControllers * kModelsPerController,
        static_cast<long long>(networks.size() / 1024),
        static_cast<long long>(models.size() / 1024));

    // Checked once before timing: a show the program cannot read fully would time the wrong work.
    const Planned check = readAndPlan(folder.path());
    std::printf("planned: %zu ports, %zu models on them, %zu notes\n", check.ports, check.models,
                check.notes);
    // The model count expects 12 per controller, not 10, because port 4's three-string arches are
    // also listed on ports 5 and 6.
    if (!check.ok || check.notes != 0 || check.ports != kControllers * kPortsUsedPerController ||
        check.models != kControllers * (kModelsPerController + 2)) {
        std::fprintf(stderr, "the generated show was not read as written: %s\n",
                     qPrintable(check.firstNote));
        return 1;
    }
    if (const std::size_t wrong = misplacedPorts(folder.path()); wrong != 0) {
        std::fprintf(stderr, "%zu ports do not start where the generated show puts them\n", wrong);
        return 1;
    }
    // A bare read that fails here would make every timed round fail, so it is checked once up
    // front.
    if (bareRead(networksPath) < 0 || bareRead(modelsPath) < 0) {
        std::fprintf(stderr, "the bare XML read failed\n");
        return 1;
    }

    std::vector<double> programMs, bareMs;
    for (int round = 0; round < rounds; ++round) {
        const auto timeProgram = [&] {
            const long long start = nowNs();
            const Planned planned = readAndPlan(folder.path());
            programMs.push_back((nowNs() - start) / 1e6);
            return planned.ok;
        };
        const auto timeBare = [&] {
            const long long start = nowNs();
            const bool ok = bareRead(networksPath) >= 0 && bareRead(modelsPath) >= 0;
            bareMs.push_back((nowNs() - start) / 1e6);
            return ok;
        };
        // Even rounds time the program first and odd rounds the bare read first, so neither side
        // is always the one that runs second. The && stops a round at the first failure, so the
        // other side is not timed.
        const bool ok = round % 2 == 0 ? timeProgram() && timeBare() : timeBare() && timeProgram();
        if (!ok) {
            std::fprintf(stderr, "round %d failed\n", round + 1);
            return 1;
        }
    }
    const double program = median(programMs);
    const double bare = median(bareMs);
    std::printf("read and plan: median %.2f ms over %d rounds (min %.2f, max %.2f)\n", program,
                rounds, *std::min_element(programMs.begin(), programMs.end()),
                *std::max_element(programMs.begin(), programMs.end()));
    std::printf("bare XML read: median %.2f ms over %d rounds (min %.2f, max %.2f)\n", bare, rounds,
                *std::min_element(bareMs.begin(), bareMs.end()),
                *std::max_element(bareMs.begin(), bareMs.end()));
    // Prints 0 rather than dividing by a zero median.
    std::printf("ratio %.2f (target <= 3)\n", bare > 0 ? program / bare : 0.0);
    return 0;
}
