#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "yom/message.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yom/proxy_factory.h"
#include "yom/proxy_object.h"
#include "yu/symbol.h"

// The interfaces that the messaging tests and their peer process speak. The host and the peer
// number the methods of "test::Echo" differently (the peer's tags are the host's plus 10, and
// each side has one method the other lacks), so that every call goes through rebinding.
namespace yomtest {

constexpr char kEchoInterface[] = "test::Echo";
constexpr char kCallbackInterface[] = "test::Callback";
constexpr char kUnknownInterface[] = "test::Unknown";

// The order fixes the numbers, counted from 0: kSleep is 8 and kOnlyOnHost 11. A method inserted
// in the middle renumbers those after it; EchoSelectors follows, since it uses the names.
enum HostTag : int {
    kEchoAll = 0,
    kRecord,
    kGetRecorded,
    kCallBack,
    kReturnHandle,
    kEchoHandle,
    kPublishLater,
    kNotify,
    kSleep,
    kIsPositive,
    kPingAndLeave,
    kOnlyOnHost
};
// The peer's shared tags run from 10 to 20 and overlap the host's: 10 is kPingAndLeave here but
// EchoAll there, so a tag sent without rebinding would name the wrong method.
constexpr int kPeerTagOffset = 10;
constexpr int kOnlyOnPeerTag = 30;
constexpr int kPingTag = 0;

using Table = std::vector<std::pair<std::string, int>>;

inline Table EchoSelectors() {
    return {{"EchoAll__IS__Il__Iul__Is__Ic__Ib__Id__If__Im__Ium", kEchoAll},
            {"Record__Il", kRecord},
            {"GetRecorded__Ol__Ob", kGetRecorded},
            {"CallBack__IRtest::Callback__Il", kCallBack},
            {"ReturnHandle__Il", kReturnHandle},
            {"EchoHandle__IRtest::Callback", kEchoHandle},
            {"PublishLater__Il", kPublishLater},
            {"Notify__Il__Il", kNotify},
            {"Sleep__Il", kSleep},
            {"IsPositive__Il", kIsPositive},
            {"PingAndLeave__IRtest::Callback", kPingAndLeave}};
}

inline Table HostEchoTable() {
    Table table = EchoSelectors();
    table.emplace_back("OnlyOnHost", kOnlyOnHost);
    return table;
}

inline Table PeerEchoTable() {
    Table table = EchoSelectors();
    for (auto& entry : table) {
        entry.second += kPeerTagOffset;
    }
    // Added after the shift, so that its tag stays 30 and does not become 40.
    table.emplace_back("OnlyOnPeer", kOnlyOnPeerTag);
    return table;
}

inline Table CallbackTable() {
    return {{"Ping__Il", kPingTag}};
}

// The arguments of EchoAll, one of each value type, in their order on the wire.
struct AllValues {
    std::string text;
    std::int32_t i32;
    std::uint32_t u32;
    std::int16_t i16;
    char c;
    bool b;
    double d;
    float f;
    std::int64_t i64;
    std::uint64_t u64;
};

inline void PushAllValues(yom::MessageWriter& writer, const AllValues& v) {
    writer.PushStringValue(yu::Symbol(v.text));
    writer.PushInt32Value(v.i32);
    writer.PushUInt32Value(v.u32);
    writer.PushInt16Value(v.i16);
    writer.PushCharValue(v.c);
    writer.PushBooleanValue(v.b);
    writer.PushDoubleValue(v.d);
    writer.PushFloatValue(v.f);
    writer.PushInt64Value(v.i64);
    writer.PushUInt64Value(v.u64);
}

// Must read in the order in which PushAllValues writes. It stops at the first value that fails,
// with the fields before it already overwritten; when the text itself fails, v is unchanged.
inline bool GetAllValues(yom::MessageReader& reader, AllValues& v) {
    yu::Symbol text;
    if (!reader.GetStringValue(text)) {
        return false;
    }
    v.text = text.str();
    return reader.GetInt32Value(v.i32) && reader.GetUInt32Value(v.u32) &&
           reader.GetInt16Value(v.i16) && reader.GetCharValue(v.c) && reader.GetBooleanValue(v.b) &&
           reader.GetDoubleValue(v.d) && reader.GetFloatValue(v.f) && reader.GetInt64Value(v.i64) &&
           reader.GetUInt64Value(v.u64);
}

// A proxy of an interface known by name only.
class NamedProxy : public yom::ProxyObject {
  public:
    NamedProxy(yu::Symbol name, std::int16_t value, yom::RebindTable* table)
        : yom::ProxyObject(value, table), m_name(std::move(name)) {}
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? m_name : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr&) override {
        throw std::runtime_error("Protocol Error: a proxy received a message");
    }

  private:
    yu::Symbol m_name;
};

// A factory whose method table is given as (selector, tag) pairs.
class TableFactory : public yom::ProxyFactory {
  public:
    TableFactory(yu::Symbol name, Table table)
        : m_name(std::move(name)), m_table(std::move(table)) {
        std::sort(m_table.begin(), m_table.end());
    }
    yu::Symbol GetInterfaceName() const override { return m_name; }
    yom::ProxyObject* CreateProxy(std::int16_t value, std::uint32_t host) override {
        m_lastHost.store(host);
        return new NamedProxy(m_name, value, GetRebindTableForHost(host));
    }
    // The peer of the last proxy made.
    std::uint32_t LastHost() const { return m_lastHost.load(); }
    int GetMethodCount() const override { return static_cast<int>(m_table.size()); }
    yu::Symbol GetMethodName(int position) const override {
        return InRange(position) ? yu::Symbol(m_table[static_cast<std::size_t>(position)].first)
                                 : yu::Symbol::EMPTY;
    }
    int GetMethodTag(int position) const override {
        return InRange(position) ? m_table[static_cast<std::size_t>(position)].second : -1;
    }

  private:
    bool InRange(int position) const {
        return position >= 0 && static_cast<std::size_t>(position) < m_table.size();
    }
    yu::Symbol m_name;
    Table m_table;
    std::atomic<std::uint32_t> m_lastHost{0};
};

}  // namespace yomtest
