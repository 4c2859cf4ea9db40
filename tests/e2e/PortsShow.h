#pragma once

// The show the port sheets' end-to-end tests read, against glintra-sim's xLights fleet
// (fleets/xlights.json): its models sit on the outputs of Left (10.77.0.61, 16 outputs of 170
// pixels from universe 1, one universe each) and Centre (10.77.0.62, 4 outputs of 170 pixels
// from universe 17).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace e2e {

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

inline QByteArray controllerXml(int id, const char* name, const char* ip, int firstUniverse,
                                int count) {
    QByteArray xml = QStringLiteral(R"(  <Controller Id="%1" Name="%2" Type="Ethernet" IP="%3" )"
                                    R"(Protocol="E131" ActiveState="Active">)")
                         .arg(id)
                         .arg(name, ip)
                         .toUtf8() +
                     "\n";
    for (int u = firstUniverse; u < firstUniverse + count; ++u) {
        xml += QStringLiteral(R"(    <network NetworkType="E131" ComPort="%1" BaudRate="%2" )"
                              R"(MaxChannels="510"/>)")
                   .arg(ip)
                   .arg(u)
                   .toUtf8() +
               "\n";
    }
    return xml + "  </Controller>\n";
}

// Left's two outputs as the controller has them; Centre's first output 300 pixels long (the
// controller drives 170) and so its second starting in the middle of universe 18.
inline void writeShow(const QString& folder) {
    writeFile(folder + "/xlights_networks.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Networks computer=\"show\">\n" +
                  controllerXml(1, "Left", "10.77.0.61", 1, 16) +
                  controllerXml(2, "Centre", "10.77.0.62", 17, 4) + "</Networks>\n");
    writeFile(folder + "/xlights_rgbeffects.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<xrgb>
  <models>
    <model name="Gutter" DisplayAs="Single Line" parm1="1" parm2="100" StringType="RGB Nodes"
           StartChannel="!Left:1" Controller="Left">
      <ControllerConnection Port="1" Protocol="ws2811" colorOrder="GRB" reverse="1"/>
    </model>
    <model name="Eave" DisplayAs="Single Line" parm1="1" parm2="70" StringType="RGB Nodes"
           StartChannel="&gt;Gutter:1" Controller="Left">
      <ControllerConnection Port="1" Protocol="ws2811"/>
    </model>
    <model name="Door" DisplayAs="Single Line" parm1="1" parm2="170" StringType="RGB Nodes"
           StartChannel="!Left:511" Controller="Left">
      <ControllerConnection Port="2" Protocol="ws2811"/>
    </model>
    <model name="Hedge" DisplayAs="Single Line" parm1="1" parm2="300" StringType="RGB Nodes"
           StartChannel="!Centre:1" Controller="Centre">
      <ControllerConnection Port="1" Protocol="ws2811"/>
    </model>
    <model name="Path" DisplayAs="Single Line" parm1="1" parm2="170" StringType="RGB Nodes"
           StartChannel="!Centre:901" Controller="Centre">
      <ControllerConnection Port="2" Protocol="ws2811"/>
    </model>
    <model name="Mystery" DisplayAs="Not A Type" StartChannel="!Centre:2000" Controller="Centre">
      <ControllerConnection Port="3" Protocol="ws2811"/>
    </model>
  </models>
</xrgb>
)");
}

}  // namespace e2e
