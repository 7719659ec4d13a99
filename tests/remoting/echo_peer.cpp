// The peer of the encoding test: publishes one object that serves fixture::Everything from its
// descriptor table. "Send..." calls answer with the text of what they decoded; the other calls
// answer every output and result with the canned values; "GetPairOneShort__Ol__Ol" answers one
// value short; "GetOversizedTexts" answers a count of 4294967295 and no texts; "GetLastNotice"
// answers the text of the last one-way call; after "RefuseNext__Il" the next two-way call is
// answered as a bad table (1), a bad tag (2) or a failed handler (4).
// Usage: remoting_echo_peer <port>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "descriptor_values.h"
#include "remoting/fixture_descriptors.h"
#include "yom/directory.h"
#include "yom/exchange.h"
#include "yom/message_queue.h"

namespace {

// A viewer-side object of fixture::Base, sent back as the canned handle.
class PeerBase : public yom::ManagedObject {
  public:
    // PeerBase has no C++ relation to fixture::Base; the name reported at index 0 is what presents
    // it as one.
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol("fixture::Base") : yu::Symbol::EMPTY;
    }
    int GetBaseClassCount() const override { return 1; }
};

class Echo : public yom::ManagedObject {
  public:
    explicit Echo(const yu::SmartPtr<PeerBase>& base)
        : m_base(base),
          m_interface(*remoting::FixtureDescriptors().FindInterface("fixture::Everything")) {}

    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(m_interface.name) : yu::Symbol::EMPTY;
    }
    int GetBaseClassCount() const override { return 1; }

    void HandleMessage(const yom::MessagePtr& message) override {
        const remoting::MethodDescriptor* method = m_interface.FindMethod(message->GetMethodTag());
        if (method == nullptr) {
            yom::PrepMessageForReturnBadTag(message);
            return;
        }
        yom::Helper helper(yu::SmartPtr<yom::ManagedObject>(this));
        std::string decoded;
        if (!Decode(*method, message, helper, decoded)) {
            yom::PrepMessageForReturnBadTag(message);
            return;
        }
        if (!method->twoWay) {
            m_lastNotice = std::string(method->selector) + " " + decoded;
            if (std::strcmp(method->selector, "RefuseNext__Il") == 0) {
                m_refusal = std::atoi(decoded.c_str());
            }
            return;
        }
        if (Refuse(message)) {
            return;
        }
        yom::MessageWriter writer;
        writer.StartMessageReply(message);
        remoting::Writing out{writer, &helper};
        Answer(*method, decoded, out);
        writer.FinaliseMessage();
    }

  private:
    static bool Decode(const remoting::MethodDescriptor& method, const yom::MessagePtr& message,
                       yom::Helper& helper, std::string& decoded) {
        yom::MessageReader reader(message);
        remoting::Reading in{reader, &helper, message->Size()};
        for (int index = 0; index < method.paramCount; ++index) {
            // A call carries no value for an output; reading one here would consume the data of
            // the next input.
            if (method.params[index].out) {
                continue;
            }
            if (!decoded.empty()) {
                decoded += " ";
            }
            // On failure the text decoded so far stays in the string; HandleMessage drops it.
            if (!remoting_test::DecodeValue(in, method.params[index].type, decoded)) {
                return false;
            }
        }
        return true;
    }

    bool Refuse(const yom::MessagePtr& message) {
        const int refusal = m_refusal;
        m_refusal = 0;
        switch (refusal) {
            case 1:
                yom::PrepMessageForReturnBadTable(message);
                return true;
            case 2:
                yom::PrepMessageForReturnBadTag(message);
                return true;
            case 4:
                throw std::runtime_error("refused");
            default:
                return false;
        }
    }

    // The prefix test covers the whole Send family, while the other names must match the full
    // selector, including its parameter suffix.
    void Answer(const remoting::MethodDescriptor& method, const std::string& decoded,
                remoting::Writing& out) {
        const yu::SmartPtr<yom::ManagedObject> base(m_base.get());
        if (std::strncmp(method.selector, "Send", 4) == 0) {
            remoting::Write(out, yu::Symbol(decoded));
        } else if (std::strcmp(method.selector, "GetLastNotice") == 0) {
            remoting::Write(out, yu::Symbol(m_lastNotice));
        } else if (std::strcmp(method.selector, "GetOversizedTexts") == 0) {
            // The count is written alone, so the reply ends where the first text would start.
            out.writer.PushUInt32Value(0xFFFFFFFFu);
        } else if (std::strcmp(method.selector, "GetPairOneShort__Ol__Ol") == 0) {
            // Writes the first output and stops, so the caller finds no data for the second.
            remoting_test::WriteCannedValue(out, method.params[0].type, base);
        } else {
            // The out flag is not looked at: a method that ends up here must have outputs as its
            // parameters, because each one gets a value in the reply.
            for (int index = 0; index < method.paramCount; ++index) {
                remoting_test::WriteCannedValue(out, method.params[index].type, base);
            }
            // The result comes last, matching the order in which the proxies read a reply.
            remoting_test::WriteCannedValue(out, method.result, base);
        }
    }

    yu::SmartPtr<PeerBase> m_base;
    const remoting::InterfaceDescriptor& m_interface;
    std::string m_lastNotice;
    int m_refusal = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    yom::Exchange::ConnectToMain(argv[1]);
    const yu::SmartPtr<yom::MessageQueue> queue(new yom::MessageQueue());
    const yu::SmartPtr<PeerBase> base(new PeerBase());
    const yu::SmartPtr<Echo> echo(new Echo(base));
    echo->ManageSelf(queue.get(), "echo", 1);
    echo->ManageObject(base.get());
    yom::Directory::Instance().RegisterDistinguishedObject("fixture::Everything", "echo",
                                                           echo.get());
    // A refusal by a failed handler leaves the loop once its caller has been answered.
    for (;;) {
        try {
            queue->RunMessageLoop();
            return 0;
        } catch (const std::runtime_error&) {
        }
    }
}
