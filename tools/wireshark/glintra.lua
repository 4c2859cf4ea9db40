-- Wireshark and tshark dissector for the Glintra controllers' protocol: every datagram on
-- UDP port 49150 between the configuration utility and the controllers, and the announcement
-- line that starts a firmware transfer on TCP port 49150.
--
--   tshark -X lua_script:tools/wireshark/glintra.lua -r capture.pcap
--   tshark -X lua_script:tools/wireshark/glintra.lua -r capture.pcap -Y 'glintra.nickname contains "Stage"'
--
-- Every field is named glintra.*. A datagram that ends before its last field, or whose length
-- fits no layout, is marked malformed (expert info), and decoding stops where the bytes do.
-- Counts above what the utility's controller record holds (32 outputs, 4 DMX512 outputs,
-- 4 voltage banks) are flagged, and the entries beyond them are shown apart as skipped, which
-- is what the utility does with them.

local glintra = Proto("glintra", "Glintra Controller Protocol")

local PORT = 49150
local MAGIC = "Vornetix"
local HEADER_LENGTH = 12

-- Protocol versions at which the current layouts gain fields; 4 and below are legacy.
local LAST_LEGACY = 4
local WITH_WHITE = 6
local WITH_DMX_CAPABILITY = 7
local WITH_TEST_TARGET = 8

-- What the utility's controller record holds.
local MAX_OUTPUTS, MAX_DMX, MAX_BANKS = 32, 4, 4
local NICKNAME_LENGTH = 40
local VERSION5_FIRMWARE_LENGTH = 20

local LEGACY_OUTPUTS = 16
local LEGACY_REPLY_MIN = 383
local LEGACY_REPLY_WITH_LED_TYPE = 384
local LEGACY_REPLY_WITH_FOUR_BANKS = 388
local LEGACY_CONFIG_LENGTH = 338

local DIAGNOSTIC_NAME_MAX = 31
local DIAGNOSTIC_TEXT_MAX = 368
local IDENTIFY_LENGTH = 19
local SINGLE_PIXEL_TEST = 8

local OP = {
    POLL_REQUEST = 0x0001, POLL_REPLY = 0x0002, CONFIG = 0x0005, BOOTLOADER = 0x0006,
    NETWORK = 0x0007, TEST_SET = 0x0008, TEST_ANNOUNCE = 0x0009, IDENTIFY_OR_DIAGNOSTIC = 0x000A,
}

local opcode_names = {
    [OP.POLL_REQUEST] = "Poll request", [OP.POLL_REPLY] = "Poll reply",
    [OP.CONFIG] = "Configuration", [OP.BOOTLOADER] = "Bootloader request",
    [OP.NETWORK] = "Network settings", [OP.TEST_SET] = "Test set",
    [OP.TEST_ANNOUNCE] = "Test announce", [OP.IDENTIFY_OR_DIAGNOSTIC] = "Identify / diagnostic message",
}
local protocol_names = { [0] = "sACN (E1.31)", [1] = "Art-Net", [2] = "BNM" }
local dhcp_names = { [0] = "static address", [1] = "DHCP" }
local yes_no = { [0] = "no", [1] = "yes" }
local on_off = { [0] = "off", [1] = "on" }
local reverse_names = { [0] = "normal", [1] = "reversed" }
local led_type_names = { [0] = "RGB", [1] = "RGBW" }
local condensed_names = { [0] = "normal", [1] = "condensed" }
local driver_type_names = { [0] = "RGB only", [1] = "RGBW only", [2] = "RGB or RGBW" }
local driver_speed_names = {
    [0] = "no speed setting", [1] = "fixed slow", [2] = "fixed fast",
    [3] = "slow or fast", [4] = "adjustable clock",
}
local driver_mode_names = { [0] = "normal only", [1] = "expandable", [2] = "condensable" }
local test_mode_names = {
    [0] = "None (live data)", [1] = "RGBW cycle", [2] = "Red", [3] = "Green", [4] = "Blue",
    [5] = "White", [6] = "Set colour", [7] = "Colour fade", [8] = "Single pixel",
}
local severity_names = { [0] = "Error", [1] = "Warning", [2] = "Information" }

-- The seven model texts of legacy replies, the outputs each drives and the name the utility
-- shows; a reply naming any other model is ignored by the utility.
local legacy_models = {
    ["Glintra 16"] = { 16, "Glintra 16" },
    ["Glintra 4"] = { 4, "Glintra 4" },
    ["Tavrel 16"] = { 16, "Tavrel 16" },
    ["Glintra 16 LR"] = { 16, "Glintra 16 Long Range" },
    ["Glintra 4 Rugged"] = { 4, "Glintra 4 Rugged" },
    ["Glintra 4 Pro"] = { 4, "Glintra 4 Pro" },
    ["Glintra 16 PP"] = { 16, "Glintra 16 Plug & Play" },
}

local f = {}
local labels = {}
local function def(key, field, label)
    f[key] = field
    labels[field] = label
end

-- Header
def("magic", ProtoField.string("glintra.magic", "Magic"), "magic")
def("terminator", ProtoField.uint8("glintra.terminator", "Terminator"), "terminator")
def("opcode", ProtoField.uint16("glintra.opcode", "Opcode", base.HEX, opcode_names), "opcode")
def("version", ProtoField.uint8("glintra.version", "Protocol version"), "version")
def("kind", ProtoField.string("glintra.kind", "Message"), "message")
-- Identity
def("ctrl_version", ProtoField.uint8("glintra.ctrl_version", "Controller protocol version"),
    "controller protocol version")
def("mac", ProtoField.ether("glintra.mac", "MAC address"), "MAC address")
def("model_len", ProtoField.uint8("glintra.model_len", "Model name length"), "model name length")
def("model", ProtoField.string("glintra.model", "Model"), "model")
def("model_name", ProtoField.string("glintra.model_name", "Model as the utility lists it"),
    "model name")
def("hw_rev", ProtoField.uint8("glintra.hw_rev", "Hardware revision"), "hardware revision")
def("min_version", ProtoField.string("glintra.min_version", "Lowest program version needed"),
    "lowest program version")
def("firmware_len", ProtoField.uint8("glintra.firmware_len", "Firmware text length"),
    "firmware text length")
def("firmware", ProtoField.string("glintra.firmware", "Firmware"), "firmware text")
def("brand", ProtoField.uint8("glintra.brand", "Brand"), "brand")
def("ip", ProtoField.ipv4("glintra.ip", "Current IP address"), "current IP address")
def("mask", ProtoField.ipv4("glintra.mask", "Current subnet mask"), "current subnet mask")
def("nickname", ProtoField.string("glintra.nickname", "Nickname"), "nickname")
def("unused", ProtoField.bytes("glintra.unused", "Not used"), "unused byte")
-- Network and lighting settings
def("dhcp", ProtoField.uint8("glintra.dhcp", "Address mode", base.DEC, dhcp_names), "address mode")
def("static_ip", ProtoField.ipv4("glintra.static_ip", "Static IP address"), "static IP address")
def("static_mask", ProtoField.ipv4("glintra.static_mask", "Static subnet mask"), "static subnet mask")
def("protocol", ProtoField.uint8("glintra.protocol", "Lighting protocol", base.DEC, protocol_names),
    "lighting protocol")
def("hold_last_frame",
    ProtoField.uint8("glintra.hold_last_frame", "Hold last frame", base.DEC, yes_no), "hold last frame")
def("simple_config", ProtoField.uint8("glintra.simple_config", "Configuration flags", base.HEX),
    "configuration flags")
def("max_pixels", ProtoField.uint16("glintra.max_pixels", "Maximum pixels per output"),
    "maximum pixels per output")
def("outputs", ProtoField.uint8("glintra.outputs", "Outputs"), "number of outputs")
def("dmx_mix", ProtoField.uint8("glintra.dmx_mix", "DMX mix"), "DMX mix")
def("mix_mode", ProtoField.uint8("glintra.mix_mode", "Mix mode"), "mix mode")
def("dmx_start", ProtoField.uint16("glintra.dmx_start", "DMX start"), "DMX start")
def("start_universe", ProtoField.uint16("glintra.start_universe", "Start universe"), "start universe")
def("start_channel", ProtoField.uint16("glintra.start_channel", "Start channel"), "start channel")
-- Per output, all outputs' values of one field before the next field
def("pixels", ProtoField.uint16("glintra.output.pixels", "Pixels"), "pixels per output")
def("universe", ProtoField.uint16("glintra.output.universe", "Start universe"),
    "start universe per output")
def("channel", ProtoField.uint16("glintra.output.channel", "Start channel"), "start channel per output")
def("null_pixels", ProtoField.uint8("glintra.output.null_pixels", "Null pixels"),
    "null pixels per output")
def("zigzag", ProtoField.uint16("glintra.output.zigzag", "Zig-zag"), "zig-zag per output")
def("reverse", ProtoField.uint8("glintra.output.reverse", "Reverse", base.DEC, reverse_names),
    "reverse per output")
def("colour_order", ProtoField.uint8("glintra.output.colour_order", "Colour order"),
    "colour order per output")
def("grouping", ProtoField.uint16("glintra.output.grouping", "Grouping"), "grouping per output")
def("brightness", ProtoField.uint8("glintra.output.brightness", "Brightness"), "brightness per output")
def("rgb_order", ProtoField.uint8("glintra.rgb_order", "Colour order channel"), "colour order")
-- DMX512 outputs
def("dmx_outputs", ProtoField.uint8("glintra.dmx_outputs", "DMX512 outputs"), "number of DMX512 outputs")
def("dmx_capability", ProtoField.uint8("glintra.dmx_capability", "DMX512 capability", base.HEX),
    "DMX512 capability")
def("dmx_artnet", ProtoField.bool("glintra.dmx_capability.artnet", "Fed by Art-Net", 8, nil, 0x01),
    "DMX512 capability")
def("dmx_sacn", ProtoField.bool("glintra.dmx_capability.sacn", "Fed by sACN", 8, nil, 0x02),
    "DMX512 capability")
def("dmx_enabled", ProtoField.uint8("glintra.dmx.enabled", "Enabled", base.DEC, on_off),
    "DMX512 output enabled")
def("dmx_universe", ProtoField.uint16("glintra.dmx.universe", "Universe"), "DMX512 output universe")
-- Drivers (pixel ICs)
def("drivers", ProtoField.uint8("glintra.drivers", "Drivers"), "number of drivers")
def("driver_name_len", ProtoField.uint8("glintra.driver_name_len", "Driver name length"),
    "driver name length")
def("driver_type", ProtoField.uint8("glintra.driver.type", "Colour type", base.DEC, driver_type_names),
    "driver colour types")
def("driver_speed", ProtoField.uint8("glintra.driver.speed", "Speed class", base.DEC, driver_speed_names),
    "driver speed classes")
def("driver_mode",
    ProtoField.uint8("glintra.driver.output_mode", "Output-mode class", base.DEC, driver_mode_names),
    "driver output-mode classes")
def("driver_name", ProtoField.string("glintra.driver.name", "Name"), "driver names")
def("driver_chip", ProtoField.uint8("glintra.driver_chip", "Pixel IC"), "pixel IC")
def("led_type", ProtoField.uint8("glintra.led_type", "LED type", base.DEC, led_type_names), "LED type")
def("protocol_speed", ProtoField.uint8("glintra.protocol_speed", "Protocol speed"), "protocol speed")
def("condensed", ProtoField.uint8("glintra.condensed", "Output mode", base.DEC, condensed_names),
    "output mode")
def("gamma_red", ProtoField.uint8("glintra.gamma_red", "Gamma red (x10)"), "gamma")
def("gamma_green", ProtoField.uint8("glintra.gamma_green", "Gamma green (x10)"), "gamma")
def("gamma_blue", ProtoField.uint8("glintra.gamma_blue", "Gamma blue (x10)"), "gamma")
def("gamma_white", ProtoField.uint8("glintra.gamma_white", "Gamma white (x10)"), "gamma white")
def("fan_temp", ProtoField.uint8("glintra.fan_temp", "Fan fully-on temperature (C)"), "fan temperature")
-- Live state
def("temperature", ProtoField.uint16("glintra.temperature", "Temperature (raw)"), "temperature")
def("banks", ProtoField.uint8("glintra.banks", "Voltage banks"), "number of voltage banks")
def("voltage", ProtoField.uint16("glintra.voltage", "Voltage (0.1 V)"), "bank voltage")
def("test_mode", ProtoField.uint8("glintra.test_mode", "Test mode", base.DEC, test_mode_names), "test mode")
def("test_red", ProtoField.uint8("glintra.test_red", "Test colour red"), "test colour")
def("test_green", ProtoField.uint8("glintra.test_green", "Test colour green"), "test colour")
def("test_blue", ProtoField.uint8("glintra.test_blue", "Test colour blue"), "test colour")
def("test_white", ProtoField.uint8("glintra.test_white", "Test colour white"), "test colour white")
def("test_output", ProtoField.uint8("glintra.test_output", "Test output (0: all)"), "test output")
def("test_pixel", ProtoField.uint16("glintra.test_pixel", "Test pixel"), "test pixel")
def("test_pixel_colour", ProtoField.bytes("glintra.test_pixel_colour", "Single pixel colour (white)"),
    "single pixel colour")
def("test_pixel_high",
    ProtoField.uint8("glintra.test_pixel_high", "Stored test pixel, high byte (unused by this mode)"),
    "test pixel")
def("padding", ProtoField.uint8("glintra.padding", "Padding"), "padding byte")
-- Identify and diagnostic messages
def("identify_on", ProtoField.bool("glintra.identify_on", "Identify on"), "identify")
def("duration", ProtoField.uint8("glintra.duration", "Duration"), "duration")
def("severity", ProtoField.uint8("glintra.severity", "Severity", base.DEC, severity_names), "severity")
def("text_len", ProtoField.uint16("glintra.text_len", "Message length"), "message length")
def("text", ProtoField.string("glintra.text", "Message"), "message text")
-- Firmware transfer over TCP
def("fw_announcement", ProtoField.string("glintra.fw.announcement", "Firmware announcement"),
    "announcement line")
def("fw_data_len", ProtoField.uint32("glintra.fw.data_len", "Firmware file bytes"), "firmware file")
-- Bytes the layouts do not explain
def("truncated", ProtoField.bytes("glintra.truncated", "Truncated field"), "truncated field")
def("trailing", ProtoField.bytes("glintra.trailing", "Bytes after the last field"), "trailing bytes")
def("excess", ProtoField.bytes("glintra.excess", "Entries beyond the record's capacity"), "excess entries")
def("payload", ProtoField.bytes("glintra.payload", "Payload"), "payload")

local fields = {}
for _, field in pairs(f) do fields[#fields + 1] = field end
glintra.fields = fields

local e = {
    short = ProtoExpert.new("glintra.malformed.short", "Datagram ends before its last field",
        expert.group.MALFORMED, expert.severity.ERROR),
    header = ProtoExpert.new("glintra.malformed.header", "Not a valid Glintra header",
        expert.group.MALFORMED, expert.severity.ERROR),
    length = ProtoExpert.new("glintra.malformed.length", "Length fits no layout of this message",
        expert.group.MALFORMED, expert.severity.ERROR),
    model = ProtoExpert.new("glintra.ignored.model", "Legacy model text the utility does not know",
        expert.group.PROTOCOL, expert.severity.WARN),
    sender = ProtoExpert.new("glintra.ignored.sender", "Names another address than its sender's",
        expert.group.PROTOCOL, expert.severity.WARN),
    capacity = ProtoExpert.new("glintra.capacity", "Count above the utility's capacity",
        expert.group.PROTOCOL, expert.severity.WARN),
    trailing = ProtoExpert.new("glintra.unread", "Bytes after the last field are not read",
        expert.group.PROTOCOL, expert.severity.NOTE),
    inferred = ProtoExpert.new("glintra.counts_inferred", "Output counts inferred from the length",
        expert.group.PROTOCOL, expert.severity.NOTE),
    opcode = ProtoExpert.new("glintra.unknown_opcode", "Opcode the utility does not use",
        expert.group.UNDECODED, expert.severity.NOTE),
    partial = ProtoExpert.new("glintra.partial_capture", "Only part of the datagram was captured",
        expert.group.UNDECODED, expert.severity.NOTE),
}
glintra.experts = { e.short, e.header, e.length, e.model, e.sender, e.capacity, e.trailing,
                    e.inferred, e.opcode, e.partial }

local tcp_seq = Field.new("tcp.seq")
local icmp_type = Field.new("icmp.type")

-- What earlier datagrams of the capture tell about later ones: the output counts each
-- controller reported (a configuration message carries none), and which addresses are
-- controllers and which poll them (opcode 0x000A is identify from the utility, diagnostic
-- from a controller). Each frame keeps what was known when it was first dissected, so
-- clicking through the capture in any order shows the same decoding.
local known

local function forget()
    known = { counts = {}, controllers = {}, pollers = {}, frames = {} }
end
forget()
glintra.init = forget

local function frame_context(pinfo)
    local saved = known.frames[pinfo.number]
    if saved then return saved end
    local src = tostring(pinfo.src)
    -- A datagram quoted in an ICMP error teaches nothing: it was not delivered.
    local context = {
        from_controller = known.controllers[src] or false,
        from_poller = known.pollers[src] or false,
        learn = not pinfo.visited and icmp_type() == nil,
    }
    if context.learn then known.frames[pinfo.number] = context end
    return context
end

-- The outputs and DMX512 outputs the controller with this MAC reported before this frame,
-- or nil.
local function reported_counts(context, mac)
    if context.counts == nil then context.counts = known.counts[mac] or false end
    return context.counts or nil
end

local function learn(context, pinfo, what, mac, counts)
    if not context.learn then return end
    local src = tostring(pinfo.src)
    if what == "controller" then known.controllers[src] = true end
    if what == "poller" then known.pollers[src] = true end
    if mac and counts then known.counts[mac] = counts end
end

-- Texts travel one character per byte, the byte's value as the character code (Latin-1),
-- padded with zero bytes; the text ends at the first zero byte.
local function latin1_text(raw)
    local cut = raw:find("\0", 1, true)
    if cut then raw = raw:sub(1, cut - 1) end
    return (raw:gsub("[\128-\255]", function(c)
        local b = c:byte()
        return string.char(0xC0 + math.floor(b / 64), 0x80 + b % 64)
    end))
end

local function name_of(table, value)
    return table[value] or tostring(value)
end

local function mac_text(raw)
    return (raw:gsub(".", function(c) return string.format("%02x:", c:byte()) end)):sub(1, -2)
end

-- Reads fields in order from a datagram, as the utility does. The first read that would pass
-- the end marks the datagram (malformed, or only partly captured) and every later read gives
-- nothing, so a message decodes up to where its bytes stop and no further.
local Reader = {}
Reader.__index = Reader

local function new_reader(tvb, pinfo, tree)
    return setmetatable({
        tvb = tvb, pinfo = pinfo, tree = tree, pos = 0, ok = true, length = tvb:len(),
        partial = tvb:reported_len() > tvb:len(),
    }, Reader)
end

function Reader:take(n, what, tree)
    if not self.ok then return nil end
    if n > self.length - self.pos then
        self.ok = false
        local left = self.length - self.pos
        local item = (tree or self.tree):add(f.truncated, self.tvb:range(self.pos, left))
        if self.partial then
            item:add_proto_expert_info(e.partial, string.format(
                "The capture ends inside the %s at offset %d", what, self.pos))
        else
            item:add_proto_expert_info(e.short, string.format(
                "Datagram ends inside the %s: %d bytes needed at offset %d, %d left",
                what, n, self.pos, left))
        end
        return nil
    end
    local range = self.tvb:range(self.pos, n)
    self.pos = self.pos + n
    return range
end

function Reader:uint(field, width, tree)
    local range = self:take(width, labels[field], tree)
    if not range then return 0, nil end
    return range:uint(), (tree or self.tree):add(field, range)
end

function Reader:u8(field, tree) return self:uint(field, 1, tree) end
function Reader:u16(field, tree) return self:uint(field, 2, tree) end

function Reader:text(field, n, tree)
    local range = self:take(n, labels[field], tree)
    if not range then return "", nil end
    local text = latin1_text(range:raw())
    return text, (tree or self.tree):add(field, range, text)
end

function Reader:ipv4(field, tree)
    local range = self:take(4, labels[field], tree)
    if not range then return "", nil end
    return tostring(range:ipv4()), (tree or self.tree):add(field, range)
end

function Reader:mac(field, tree)
    local range = self:take(6, labels[field], tree)
    if not range then return nil, nil end
    return mac_text(range:raw()), (tree or self.tree):add(field, range)
end

function Reader:bytes(field, n, tree)
    local range = self:take(n, labels[field], tree)
    if not range then return nil end
    return (tree or self.tree):add(field, range)
end

-- Runs `body` with a subtree titled `title` as the place new fields go; the subtree covers
-- the bytes `body` read.
function Reader:group(title, body)
    if not self.ok then return end
    local parent, start = self.tree, self.pos
    local item = parent:add(self.tvb:range(math.min(start, self.length), 0), title)
    self.tree = item
    body()
    self.tree = parent
    item:set_len(math.max(self.pos - start, 0))
    return item
end

-- `count` entries of one field, for entry 1 first, each labelled "Output 3: ..." and the like.
-- Those beyond `keep` are shown together as skipped: the utility's record has no room for
-- them, so it steps over them and reads the next field after them.
function Reader:entries(field, width, count, keep, title, entry, describe)
    self:group(string.format("%s (%d)", title, count), function()
        local kept = math.min(count, keep)
        for i = 1, kept do
            local value, item = self:uint(field, width)
            if not item then return end
            item:set_text(string.format("%s %d: %s", entry, i, describe and describe(value) or value))
        end
        if count > kept then
            local item = self:bytes(f.excess, (count - kept) * width)
            if item then
                item:set_text(string.format("%s %d to %d: skipped, beyond the record's %d",
                    entry, kept + 1, count, keep))
            end
        end
    end)
end

-- A count field checked against the record's capacity.
function Reader:count(field, capacity, what)
    local value, item = self:u8(field)
    if item and value > capacity then
        item:add_proto_expert_info(e.capacity, string.format(
            "%d %s, above the %d the utility's record holds: it keeps the first %d", value, what,
            capacity, capacity))
    end
    return value
end

-- Bytes after the last field. A message handler says whether its message must end there:
-- controllers refuse a command of the wrong length, while the utility reads what it needs
-- from a reply and leaves the rest.
function Reader:finish(exact_length)
    if not self.ok or self.pos >= self.length then return end
    local item = self.tree:add(f.trailing, self.tvb:range(self.pos, self.length - self.pos))
    local text = string.format("%d bytes after the last field", self.length - self.pos)
    if exact_length then
        item:add_proto_expert_info(e.length, text .. ": a controller refuses a message of this length")
    else
        item:add_proto_expert_info(e.trailing, text .. ", not read by the utility")
    end
end

local function set_info(pinfo, text)
    pinfo.cols.info:set(text)
end

-- Poll replies and test announces name the address of the controller that sends them, and the
-- utility files them under it: one that names another address than the one it came from (a
-- forgery, or a host answering for someone else) is dropped.
local function check_sender(rd, item, named)
    local sender = tostring(rd.pinfo.src)
    if item and named ~= sender and sender:match("^%d+%.%d+%.%d+%.%d+$") then
        item:add_proto_expert_info(e.sender, string.format(
            "Names %s but comes from %s: the utility drops it", named, sender))
    end
end

local function temperature_text(raw)
    if raw == 0xFFFF then return "no reading" end
    local celsius = raw / 10
    if raw > 40950 then celsius = -(0xFFFF - raw) / 10 end
    return string.format("%.1f \194\176C", celsius)
end

local function voltage_text(raw)
    if raw == 0xFFFF then return "no reading" end
    if raw == 0 then return "off" end
    return string.format("%.1f V", raw / 10)
end

-- Sections both generations share in one order or another.

local function read_gamma(rd, white)
    rd:group("Gamma", function()
        rd:u8(f.gamma_red)
        rd:u8(f.gamma_green)
        rd:u8(f.gamma_blue)
        if white then rd:u8(f.gamma_white) end
    end)
end

local function read_output_blocks(rd, n, keep)
    local function block(field, width, title, describe)
        rd:entries(field, width, n, keep, title, "Output", describe)
    end
    rd:group("Outputs", function()
        block(f.pixels, 2, "Pixels per output")
        block(f.universe, 2, "Start universe per output")
        block(f.channel, 2, "Start channel per output")
        block(f.null_pixels, 1, "Null pixels per output")
        block(f.zigzag, 2, "Zig-zag per output")
        block(f.reverse, 1, "Reverse per output", function(v) return name_of(reverse_names, v) end)
        block(f.colour_order, 1, "Colour order per output")
        block(f.grouping, 2, "Grouping per output")
        block(f.brightness, 1, "Brightness per output")
    end)
end

local function read_test_colour(rd, white)
    rd:u8(f.test_red)
    rd:u8(f.test_green)
    rd:u8(f.test_blue)
    if white then rd:u8(f.test_white) end
end

local function read_min_version(rd)
    local range = rd:take(3, labels[f.min_version])
    if not range then return end
    rd.tree:add(f.min_version, range, string.format("%d.%d.%d",
        range:range(0, 1):uint(), range:range(1, 1):uint(), range:range(2, 1):uint()))
end

local function generated(rd, field, value)
    rd.tree:add(field, rd.tvb:range(0, 0), value):set_generated()
end

-- Poll reply, current layout (version 5 and up): counted, self-describing.
local function poll_reply_current(rd, h, context)
    local v = h.version
    local mac, model, firmware, ip
    rd:group("Identity", function()
        if v >= WITH_WHITE then rd:u8(f.ctrl_version) end
        mac = rd:mac(f.mac)
        local model_len = rd:u8(f.model_len)
        model = rd:text(f.model, model_len)
        rd:u8(f.hw_rev)
        read_min_version(rd)
        local firmware_len = VERSION5_FIRMWARE_LENGTH
        if v >= WITH_WHITE then firmware_len = rd:u8(f.firmware_len) end
        firmware = rd:text(f.firmware, firmware_len)
        rd:u8(f.brand)
        local ip_item
        ip, ip_item = rd:ipv4(f.ip)
        check_sender(rd, ip_item, ip)
        rd:ipv4(f.mask)
    end)
    local in_bootloader = firmware:sub(1, 10) == "Bootloader"
    local nickname = ""
    if in_bootloader then
        -- A controller in its bootloader knows nothing of its configuration.
        nickname = rd:text(f.nickname, NICKNAME_LENGTH)
        learn(context, rd.pinfo, "controller")
        set_info(rd.pinfo, string.format("Poll reply v%d (bootloader) %s \"%s\" %s %s",
            v, model, nickname, ip, firmware))
        return "Poll reply (bootloader)"
    end
    rd:group("Network", function()
        rd:u8(f.dhcp)
        rd:ipv4(f.static_ip)
        rd:ipv4(f.static_mask)
    end)
    local n, d
    rd:group("Lighting", function()
        rd:u8(f.protocol)
        rd:u8(f.hold_last_frame)
        rd:u8(f.simple_config)
        rd:u16(f.max_pixels)
        n = rd:count(f.outputs, MAX_OUTPUTS, "outputs")
    end)
    read_output_blocks(rd, n, MAX_OUTPUTS)
    rd:group("DMX512 outputs", function()
        d = rd:count(f.dmx_outputs, MAX_DMX, "DMX512 outputs")
        if v >= WITH_DMX_CAPABILITY then
            local range = rd:take(1, labels[f.dmx_capability])
            if range then
                local item = rd.tree:add(f.dmx_capability, range)
                item:add(f.dmx_artnet, range)
                item:add(f.dmx_sacn, range)
            end
        end
        rd:entries(f.dmx_enabled, 1, d, MAX_DMX, "Enabled", "DMX512 output",
            function(x) return name_of(on_off, x) end)
        rd:entries(f.dmx_universe, 2, d, MAX_DMX, "Universe", "DMX512 output")
    end)
    rd:group("Drivers", function()
        local k = rd:u8(f.drivers)
        local m = rd:u8(f.driver_name_len)
        rd:entries(f.driver_type, 1, k, k, "Colour types", "Driver",
            function(x) return name_of(driver_type_names, x) end)
        rd:entries(f.driver_speed, 1, k, k, "Speed classes", "Driver",
            function(x) return name_of(driver_speed_names, x) end)
        rd:entries(f.driver_mode, 1, k, k, "Output-mode classes", "Driver",
            function(x) return name_of(driver_mode_names, x) end)
        rd:group(string.format("Names (%d)", k), function()
            for i = 1, k do
                local name, item = rd:text(f.driver_name, m)
                if not item then return end
                item:set_text(string.format("Driver %d: %s", i, name))
            end
        end)
    end)
    rd:group("LEDs", function()
        rd:u8(f.driver_chip)
        rd:u8(f.led_type)
        rd:u8(f.protocol_speed)
        rd:u8(f.condensed)
        read_gamma(rd, v >= WITH_WHITE)
    end)
    nickname = rd:text(f.nickname, NICKNAME_LENGTH)
    rd:group("Live state", function()
        local raw, item = rd:u16(f.temperature)
        if item then item:append_text(" (" .. temperature_text(raw) .. ")") end
        rd:u8(f.fan_temp)
        local b = rd:count(f.banks, MAX_BANKS, "voltage banks")
        rd:entries(f.voltage, 2, b, MAX_BANKS, "Bank voltages", "Bank",
            function(x) return voltage_text(x) .. " (" .. x .. ")" end)
        rd:u8(f.test_mode)
        if v >= WITH_WHITE then read_test_colour(rd, true) end
        if v >= WITH_TEST_TARGET then
            rd:u8(f.test_output)
            rd:u16(f.test_pixel)
        end
    end)
    if rd.ok then
        learn(context, rd.pinfo, "controller", mac,
            { n = math.min(n, MAX_OUTPUTS), d = math.min(d, MAX_DMX) })
    end
    set_info(rd.pinfo, string.format("Poll reply v%d %s \"%s\" %s %s", v, model, nickname, ip,
        firmware))
    return "Poll reply"
end

-- Poll reply, legacy layout (version 4 and below): fixed offsets, 16 entries per output group,
-- the model named by one of seven texts.
local function poll_reply_legacy(rd, h, context)
    local model, model_item = rd:text(f.model, 20)
    local known_model = legacy_models[model]
    if model_item then
        -- The text must be the name followed only by zero bytes.
        local raw = rd.tvb:range(HEADER_LENGTH, 20):raw()
        if known_model and raw:sub(#model + 1) ~= string.rep("\0", 20 - #model) then
            known_model = nil
        end
        if known_model then
            generated(rd, f.model_name, known_model[2])
            generated(rd, f.outputs, known_model[1])
        else
            model_item:add_proto_expert_info(e.model,
                "Not one of the seven legacy model texts: the utility ignores this reply")
        end
    end
    local ip, ip_item = rd:ipv4(f.ip)
    check_sender(rd, ip_item, ip)
    rd:u8(f.dhcp)
    rd:bytes(f.unused, 1)
    local nickname = rd:text(f.nickname, NICKNAME_LENGTH)
    local firmware = rd:text(f.firmware, 20)
    rd:mac(f.mac)
    local raw, item = rd:u16(f.temperature)
    if item then item:append_text(" (" .. temperature_text(raw) .. ")") end
    rd:entries(f.pixels, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Pixels per output", "Output")
    rd:u8(f.protocol)
    rd:u8(f.dmx_mix)
    rd:u8(f.mix_mode)
    rd:ipv4(f.static_ip)
    rd:ipv4(f.static_mask)
    rd:u16(f.dmx_start)
    rd:u16(f.start_universe)
    rd:u16(f.start_channel)
    rd:u8(f.driver_chip)
    read_gamma(rd, false)
    rd:entries(f.voltage, 2, 2, 2, "Voltages of banks 1 and 2", "Bank",
        function(x) return voltage_text(x) .. " (" .. x .. ")" end)
    rd:entries(f.universe, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Start universe per output", "Output")
    rd:entries(f.channel, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Start channel per output", "Output")
    rd:entries(f.null_pixels, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Null pixels per output", "Output")
    rd:entries(f.zigzag, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Zig-zag per output", "Output")
    rd:entries(f.reverse, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Reverse per output", "Output",
        function(x) return name_of(reverse_names, x) end)
    rd:entries(f.rgb_order, 1, 3, 3, "Colour order", "Channel")
    rd:entries(f.dmx_enabled, 1, MAX_DMX, MAX_DMX, "DMX512 output enabled", "DMX512 output",
        function(x) return name_of(on_off, x) end)
    rd:entries(f.dmx_universe, 2, MAX_DMX, MAX_DMX, "DMX512 output universe", "DMX512 output")
    rd:u8(f.hw_rev)
    rd:u8(f.protocol_speed)
    rd:entries(f.colour_order, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Colour order per output", "Output")
    rd:entries(f.grouping, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Grouping per output", "Output")
    rd:entries(f.brightness, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Brightness per output", "Output")
    rd:u8(f.hold_last_frame)
    rd:u8(f.fan_temp)
    rd:ipv4(f.mask)
    rd:u8(f.condensed)
    read_min_version(rd)
    rd:u8(f.test_mode)
    -- Later firmware appended the LED type, then the voltages of banks 3 and 4; a reply
    -- carries them only when it is long enough for them.
    if rd.length >= LEGACY_REPLY_WITH_LED_TYPE then rd:u8(f.led_type) end
    if rd.length >= LEGACY_REPLY_WITH_FOUR_BANKS then
        rd:group("Voltages of banks 3 and 4", function()
            for bank = 3, 4 do
                local value, vitem = rd:u16(f.voltage)
                if vitem then
                    vitem:set_text(string.format("Bank %d: %s (%d)", bank, voltage_text(value), value))
                end
            end
        end)
    end
    if rd.ok and known_model then learn(context, rd.pinfo, "controller") end
    set_info(rd.pinfo, string.format("Poll reply v%d (legacy) %s \"%s\" %s %s", h.version, model,
        nickname, ip, firmware))
    return "Poll reply (legacy)"
end

-- Configuration, current layout. The message does not say how many outputs and DMX512
-- outputs it carries: they are the counts the controller reported. They are taken from the
-- controller's poll reply earlier in the capture; without one they follow from the length,
-- which allows one pair only (3 bytes per DMX512 output, at most 4, stay below the 14 of an
-- output).
local function config_counts(rd, h, mac_raw, context)
    local base = h.version >= WITH_WHITE and 79 or 78
    local counts = mac_raw and reported_counts(context, mac_text(mac_raw))
    if counts then
        local expected = base + 14 * counts.n + 3 * counts.d
        if rd.length ~= expected then
            rd.tree:add_proto_expert_info(e.length, string.format(
                "This controller reported %d outputs and %d DMX512 outputs, for which a "
                    .. "configuration is %d bytes; this one is %d",
                counts.n, counts.d, expected, rd.length))
        end
        return counts.n, counts.d, "from the controller's poll reply"
    end
    local rest = rd.length - base
    for d = 0, MAX_DMX do
        local outputs = rest - 3 * d
        if outputs >= 0 and outputs % 14 == 0 and outputs / 14 <= MAX_OUTPUTS then
            rd.tree:add_proto_expert_info(e.inferred, string.format(
                "No poll reply of this controller earlier in the capture: %d outputs and %d "
                    .. "DMX512 outputs follow from the length",
                outputs / 14, d))
            return outputs / 14, d, "from the length"
        end
    end
    rd.tree:add_proto_expert_info(e.length, string.format(
        "%d bytes fit no configuration layout (%d + 14 per output + 3 per DMX512 output)",
        rd.length, base))
    return nil
end

local function config_current(rd, h, context)
    local v = h.version
    local mac_raw = rd.length >= 18 and rd.tvb:range(12, 6):raw() or nil
    local n, d, source = config_counts(rd, h, mac_raw, context)
    local mac = rd:mac(f.mac)
    if not n then
        set_info(rd.pinfo, string.format("Configuration v%d %s (length fits no layout)", v, mac or ""))
        return "Configuration", true
    end
    rd:group("Network", function()
        rd:u8(f.dhcp)
        rd:ipv4(f.static_ip)
        rd:ipv4(f.static_mask)
    end)
    rd:group("Lighting", function()
        rd:u8(f.protocol)
        rd:u8(f.hold_last_frame)
        rd:u8(f.simple_config)
        local item = rd.tree:add(f.outputs, rd.tvb:range(0, 0), n)
        item:set_generated()
        item:append_text(" (" .. source .. ")")
        item = rd.tree:add(f.dmx_outputs, rd.tvb:range(0, 0), d)
        item:set_generated()
        item:append_text(" (" .. source .. ")")
    end)
    read_output_blocks(rd, n, n)
    rd:group("DMX512 outputs", function()
        rd:entries(f.dmx_enabled, 1, d, d, "Enabled", "DMX512 output",
            function(x) return name_of(on_off, x) end)
        rd:entries(f.dmx_universe, 2, d, d, "Universe", "DMX512 output")
    end)
    rd:group("LEDs", function()
        rd:u8(f.driver_chip)
        rd:u8(f.led_type)
        rd:u8(f.protocol_speed)
        rd:u8(f.condensed)
        read_gamma(rd, v >= WITH_WHITE)
    end)
    local nickname = rd:text(f.nickname, NICKNAME_LENGTH)
    rd:u8(f.fan_temp)
    set_info(rd.pinfo, string.format("Configuration v%d %s \"%s\"", v, mac or "", nickname))
    return "Configuration", true
end

-- Configuration, legacy layout: 338 bytes, always 16 outputs, version byte 2.
local function config_legacy(rd, h)
    local model, item = rd:text(f.model, 20)
    if item then
        generated(rd, f.outputs, model == "Glintra 16" and 16 or 4)
    end
    rd:u8(f.dhcp)
    local nickname = rd:text(f.nickname, NICKNAME_LENGTH)
    rd:entries(f.pixels, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Pixels per output", "Output")
    rd:u8(f.protocol)
    rd:u8(f.dmx_mix)
    rd:u8(f.mix_mode)
    rd:ipv4(f.static_ip)
    rd:ipv4(f.static_mask)
    rd:u16(f.dmx_start)
    rd:u16(f.start_universe)
    rd:u16(f.start_channel)
    rd:u8(f.driver_chip)
    read_gamma(rd, false)
    rd:entries(f.universe, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Start universe per output", "Output")
    rd:entries(f.channel, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Start channel per output", "Output")
    rd:entries(f.null_pixels, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Null pixels per output", "Output")
    rd:entries(f.zigzag, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Zig-zag per output", "Output")
    rd:entries(f.reverse, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Reverse per output", "Output",
        function(x) return name_of(reverse_names, x) end)
    rd:entries(f.rgb_order, 1, 3, 3, "Colour order (255, 255, 255: per output)", "Channel")
    rd:entries(f.dmx_enabled, 1, MAX_DMX, MAX_DMX, "DMX512 output enabled", "DMX512 output",
        function(x) return name_of(on_off, x) end)
    rd:entries(f.dmx_universe, 2, MAX_DMX, MAX_DMX, "DMX512 output universe", "DMX512 output")
    rd:u8(f.protocol_speed)
    rd:entries(f.colour_order, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Colour order per output", "Output")
    rd:entries(f.grouping, 2, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Grouping per output", "Output")
    rd:entries(f.brightness, 1, LEGACY_OUTPUTS, LEGACY_OUTPUTS, "Brightness per output", "Output")
    rd:u8(f.hold_last_frame)
    rd:u8(f.fan_temp)
    rd:u8(f.condensed)
    rd:u8(f.led_type)
    set_info(rd.pinfo, string.format("Configuration v%d (legacy) %s \"%s\"", h.version, model, nickname))
    return "Configuration (legacy)", true
end

local function network_settings(rd, h)
    local mac = rd:mac(f.mac)
    local dhcp = rd:u8(f.dhcp)
    local ip = rd:ipv4(f.static_ip)
    rd:ipv4(f.static_mask)
    set_info(rd.pinfo, string.format("Network settings v%d for %s: %s", h.version, mac or "?",
        dhcp == 1 and "DHCP" or ("static " .. ip)))
    return "Network settings", true
end

-- Test set: its layout follows the version byte and the test mode.
local function test_set(rd, h)
    local v = h.version
    local mac
    if v > LAST_LEGACY then mac = rd:mac(f.mac) end
    local mode = rd:u8(f.test_mode)
    if mode == SINGLE_PIXEL_TEST then
        rd:bytes(f.test_pixel_colour, 4)
    else
        read_test_colour(rd, v >= WITH_WHITE)
    end
    if v >= WITH_TEST_TARGET then
        rd:u8(f.test_output)
        if mode == SINGLE_PIXEL_TEST then
            rd:u16(f.test_pixel)
        else
            -- Other modes carry the high byte of the stored pixel number and a zero byte.
            rd:u8(f.test_pixel_high)
            rd:u8(f.padding)
        end
    end
    set_info(rd.pinfo, string.format("Test set v%d %s%s", v, name_of(test_mode_names, mode),
        mac and (" for " .. mac) or ""))
    return "Test set", true
end

local function test_announce(rd, h, context)
    local v = h.version
    -- Current controllers put their MAC before the announced fields; the utility skips it.
    if v > LAST_LEGACY then rd:mac(f.mac) end
    local ip, ip_item = rd:ipv4(f.ip)
    check_sender(rd, ip_item, ip)
    local mode = rd:u8(f.test_mode)
    read_test_colour(rd, v >= WITH_WHITE)
    if v >= WITH_TEST_TARGET then
        rd:u8(f.test_output)
        rd:u16(f.test_pixel)
    end
    if rd.ok then learn(context, rd.pinfo, "controller") end
    set_info(rd.pinfo, string.format("Test announce v%d %s: %s", v, ip, name_of(test_mode_names, mode)))
    return "Test announce"
end

local function identify(rd, h)
    local range = rd.length >= 18 and rd.tvb:range(12, 6):raw()
    local mac = rd:mac(f.mac)
    local on = range and range ~= string.rep("\0", 6)
    if mac then generated(rd, f.identify_on, on) end
    rd:u8(f.duration)
    set_info(rd.pinfo, string.format("Identify v%d %s", h.version,
        mac and (on and ("start " .. mac) or "stop") or ""))
    return "Identify", true
end

local function diagnostic(rd, h, context)
    local mac = rd:mac(f.mac)
    local ip = rd:ipv4(f.ip)
    local name_len, len_item = rd:u8(f.model_len)
    if len_item and name_len > DIAGNOSTIC_NAME_MAX then
        len_item:add_proto_expert_info(e.capacity, string.format(
            "Model name length %d: the utility takes %d bytes and reads the nickname right after them",
            name_len, DIAGNOSTIC_NAME_MAX))
    end
    local model = rd:text(f.model, math.min(name_len, DIAGNOSTIC_NAME_MAX))
    local nickname = rd:text(f.nickname, NICKNAME_LENGTH)
    rd:text(f.firmware, 20)
    local severity = rd:u8(f.severity)
    local text_len, text_item = rd:u16(f.text_len)
    if text_item and text_len > DIAGNOSTIC_TEXT_MAX then
        text_item:add_proto_expert_info(e.capacity, string.format(
            "Message length %d: the utility takes the first %d bytes", text_len, DIAGNOSTIC_TEXT_MAX))
    end
    local text = rd:text(f.text, math.min(text_len, DIAGNOSTIC_TEXT_MAX))
    if rd.ok then learn(context, rd.pinfo, "controller") end
    set_info(rd.pinfo, string.format("Diagnostic %s from %s \"%s\" %s: %s",
        severity_names[severity] or severity_names[2], model, nickname, ip, text))
    return "Diagnostic message"
end

local function bootloader_request(rd, h)
    if h.version <= LAST_LEGACY then
        set_info(rd.pinfo, string.format("Bootloader request v%d (legacy)", h.version))
        return "Bootloader request (legacy)", true
    end
    local mac = rd:mac(f.mac)
    set_info(rd.pinfo, string.format("Bootloader request v%d for %s", h.version, mac or "?"))
    return "Bootloader request", true
end

-- Opcode 0x000A is identify when the utility sends it and a diagnostic message when a
-- controller does. The sender tells which: an address that answered a poll is a controller,
-- one that sent a poll is the utility. A sender seen in neither role goes by length: identify
-- is 19 bytes, a diagnostic message at least 86.
local function is_identify(rd, context)
    if context.from_controller then return false end
    if context.from_poller then return true end
    return rd.length == IDENTIFY_LENGTH
end

local function read_header(rd)
    local header = {}
    local ok = true
    rd:group("Header", function()
        local magic_range = rd:take(#MAGIC, "magic")
        if not magic_range then ok = false return end
        local magic = magic_range:raw()
        rd.tree:add(f.magic, magic_range, latin1_text(magic))
        if magic ~= MAGIC then
            rd.tree:add_proto_expert_info(e.header,
                "The datagram does not start with \"Vornetix\": the utility drops it")
            ok = false
            return
        end
        local terminator, item = rd:u8(f.terminator)
        if item and terminator ~= 0 then
            item:add_proto_expert_info(e.header,
                "The magic is not followed by a zero byte: the utility drops it")
            ok = false
        end
        header.opcode = rd:u16(f.opcode)
        header.version = rd:u8(f.version)
    end)
    return ok and rd.ok and header or nil
end

-- The announcement line that opens a firmware transfer ("Firmware Glintra 16", CR, LF), then
-- the firmware file, unchanged and unframed, to the end of the connection.
local function dissect_firmware_stream(tvb, pinfo, tree)
    local seq = tcp_seq()
    local len = tvb:len()
    if len == 0 then return 0 end
    pinfo.cols.protocol = "Glintra"
    local root = tree:add(glintra, tvb:range(0, len))
    local offset = 0
    local start = tvb:range(0, math.min(len, 9)):raw()
    if seq and seq.value == 1 and start == ("Firmware "):sub(1, #start) then
        local line_end = tvb:range(0, len):raw():find("\r\n", 1, true)
        if not line_end then
            -- The line arrived in pieces: ask for the rest before decoding it.
            pinfo.desegment_offset = 0
            pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
            return len
        end
        local line = tvb:range(0, line_end + 1)
        root:add(f.fw_announcement, line, latin1_text(tvb:range(0, line_end - 1):raw()))
        root:add(f.kind, tvb:range(0, 0), "Firmware announcement"):set_generated()
        offset = line_end + 1
        set_info(pinfo, "Firmware transfer: " .. tvb:range(0, line_end - 1):string())
    else
        root:add(f.kind, tvb:range(0, 0), "Firmware file"):set_generated()
        set_info(pinfo, string.format("Firmware file, %d bytes", len))
    end
    if offset < len then
        root:add(f.fw_data_len, tvb:range(offset, len - offset), len - offset)
    end
    return len
end

local messages = {
    [OP.POLL_REQUEST] = function(rd, h, context)
        learn(context, rd.pinfo, "poller")
        set_info(rd.pinfo, string.format("Poll request v%d", h.version))
        -- Controllers answer a poll request whatever follows its header.
        return "Poll request", false
    end,
    [OP.POLL_REPLY] = function(rd, h, context)
        if h.version <= LAST_LEGACY then return poll_reply_legacy(rd, h, context) end
        return poll_reply_current(rd, h, context)
    end,
    [OP.CONFIG] = function(rd, h, context)
        if h.version <= LAST_LEGACY then
            if rd.length ~= LEGACY_CONFIG_LENGTH then
                rd.tree:add_proto_expert_info(e.length, string.format(
                    "A legacy configuration is %d bytes; this one is %d", LEGACY_CONFIG_LENGTH, rd.length))
            end
            return config_legacy(rd, h)
        end
        return config_current(rd, h, context)
    end,
    [OP.BOOTLOADER] = bootloader_request,
    [OP.NETWORK] = network_settings,
    [OP.TEST_SET] = test_set,
    [OP.TEST_ANNOUNCE] = test_announce,
    [OP.IDENTIFY_OR_DIAGNOSTIC] = function(rd, h, context)
        if is_identify(rd, context) then return identify(rd, h) end
        return diagnostic(rd, h, context)
    end,
}

function glintra.dissector(tvb, pinfo, tree)
    if tcp_seq() then return dissect_firmware_stream(tvb, pinfo, tree) end
    pinfo.cols.protocol = "Glintra"
    local root = tree:add(glintra, tvb:range(0, tvb:len()))
    local rd = new_reader(tvb, pinfo, root)
    local header = read_header(rd)
    if not header then
        set_info(pinfo, "Not a valid Glintra datagram")
        return tvb:len()
    end
    local context = frame_context(pinfo)
    local message = messages[header.opcode]
    if not message then
        root:add(f.kind, tvb:range(0, 0), "Unknown opcode"):set_generated()
        if rd.pos < rd.length then rd:bytes(f.payload, rd.length - rd.pos) end
        root:add_proto_expert_info(e.opcode, string.format(
            "Opcode 0x%04x is not one the utility sends or reads", header.opcode))
        set_info(pinfo, string.format("Unknown opcode 0x%04x v%d", header.opcode, header.version))
        return tvb:len()
    end
    local kind, exact_length = message(rd, header, context)
    rd:finish(exact_length)
    root:add(f.kind, tvb:range(0, 0), kind):set_generated()
    root:append_text(", " .. kind)
    return tvb:len()
end

DissectorTable.get("udp.port"):add(PORT, glintra)
DissectorTable.get("tcp.port"):add(PORT, glintra)
