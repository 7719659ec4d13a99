/*
 * Interface names for two fixture handles, and a listener that turns incoming calls into lines of
 * text. HandleMessage passes each message on to fixture::ListenerLocalImpl together with the
 * listener itself. The operations append one line apiece to calls, so the vector keeps the order
 * in which they ran, and Describe words a handle the same way wherever one appears.
 */
#include "local_servants.h"

#include <sstream>

namespace remoting_test {

yu::Symbol LocalBase::GetBaseClass(int index) const {
    return index == 0 ? fixture::Base::InterfaceName() : yu::Symbol::EMPTY;
}

yu::Symbol LocalDerived::GetBaseClass(int index) const {
    // Cases 0 to 2 match the 3 that GetBaseClassCount returns, so a change here needs that number
    // changed too.
    switch (index) {
        case 0:
            return fixture::Derived::InterfaceName();
        case 1:
            return fixture::Base::InterfaceName();
        case 2:
            return fixture::Second::InterfaceName();
        default:
            return yu::Symbol::EMPTY;
    }
}

std::string Describe(const yu::SmartPtr<fixture::Base>& handle) {
    return handle ? handle->Name().str() : "null";
}

void RecordingListener::OnValues(const yu::Symbol& text, std::int32_t number, bool flag,
                                 double real, const fixture::Kind& kind,
                                 const yg::Location& location) {
    std::ostringstream line;
    // Without boolalpha a true flag prints as 1, and real keeps the default six significant
    // digits: 0.1234567 reads 0.123457.
    line << "OnValues " << text << ' ' << number << ' ' << flag << ' ' << real << ' '
         << static_cast<std::uint32_t>(kind) << ' ' << location.GetMat()(2, 2) << ' '
         << location.GetPos().z;
    calls.push_back(line.str());
}

void RecordingListener::OnHandles(const yu::SmartPtr<fixture::Base>& one,
                                  const std::vector<yu::SmartPtr<fixture::Base>>& many) {
    std::string line = "OnHandles " + Describe(one);
    for (const yu::SmartPtr<fixture::Base>& element : many) {
        // Null elements stay visible: a null handle and a list of one null give "OnHandles null
        // null".
        line += ' ' + Describe(element);
    }
    calls.push_back(line);
}

void RecordingListener::OnTexts(const std::vector<yu::Symbol>& texts,
                                const std::vector<std::int32_t>& numbers) {
    std::ostringstream line;
    line << "OnTexts";
    for (const yu::Symbol& text : texts) {
        line << ' ' << text;
    }
    for (std::int32_t number : numbers) {
        line << ' ' << number;
    }
    calls.push_back(line.str());
}

bool RecordingListener::Visit(const yu::SmartPtr<fixture::Base>& visited) {
    calls.push_back("Visit " + Describe(visited));
    return visitAnswer;
}

void RecordingListener::Exiting() {
    calls.push_back("Exiting");
}

void RecordingListener::HandleMessage(const yom::MessagePtr& message) {
    fixture::ListenerLocalImpl::HandleMessage(*this, message);
}

}  // namespace remoting_test
