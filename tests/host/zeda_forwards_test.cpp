// The 2D engine manager's forwarding operations as one table: each row names an operation and
// the engine method it must reach. Every operation is called with in-values made from their
// places and out-values that start unset; the viewer's log shows what was sent, and the
// out-values show what the host read from the viewer's answer.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zeda_fixture.h"

namespace host_test {
namespace {

using ZdManager = lmplugin::ZdPluginManager;

// The values of one type: an in-value and an answered out-value made from the parameter's
// place (from 1), the value an out-parameter starts with, and the value's text as the viewer's
// log and scenario write it.
template <class T>
struct Kind;

std::string Real(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

template <>
struct Kind<yu::Symbol> {
    static yu::Symbol In(int place) { return yu::Symbol("t" + std::to_string(place)); }
    static yu::Symbol Answer(int place) { return yu::Symbol("o" + std::to_string(place)); }
    static yu::Symbol Unset() { return yu::Symbol("unset"); }
    static std::string Text(const yu::Symbol& value) { return "\"" + value.str() + "\""; }
};

template <>
struct Kind<long> {
    static long In(int place) { return 100 + place; }
    static long Answer(int place) { return 200 + place; }
    static long Unset() { return -5; }
    static std::string Text(long value) { return std::to_string(value); }
};

template <>
struct Kind<short> {
    static short In(int place) { return static_cast<short>(10 + place); }
    static short Answer(int place) { return static_cast<short>(20 + place); }
    static short Unset() { return -6; }
    static std::string Text(short value) { return std::to_string(value); }
};

// Neighbouring flags differ, so that two flags passed in the wrong order show.
template <>
struct Kind<bool> {
    static bool In(int place) { return place % 2 == 1; }
    static bool Answer(int) { return true; }
    static bool Unset() { return false; }
    static std::string Text(bool value) { return value ? "true" : "false"; }
};

template <>
struct Kind<float> {
    static float In(int place) { return static_cast<float>(place) + 0.5f; }
    static float Answer(int place) { return static_cast<float>(place) + 0.75f; }
    static float Unset() { return -1.5f; }
    static std::string Text(float value) { return Real(value); }
};

template <>
struct Kind<double> {
    static double In(int place) { return place + 0.25; }
    static double Answer(int place) { return place + 0.125; }
    static double Unset() { return -2.5; }
    static std::string Text(double value) { return Real(value); }
};

template <class Param>
using Value = std::remove_cv_t<std::remove_reference_t<Param>>;

template <class Param>
constexpr bool kIsOut =
    std::is_lvalue_reference_v<Param> && !std::is_const_v<std::remove_reference_t<Param>>;

// What one call of an operation gave: its result ("none" without one) and its out-values.
struct Outcome {
    std::string result;
    std::vector<std::string> outs;
};

// An operation with the values of its parameters.
struct Operation {
    std::function<Outcome(ZdManager&)> call;
    bool oneWay = false;
    std::vector<std::string> sent;      // the in-values, in order
    std::vector<std::string> answered;  // the out-values that the viewer answers
    std::vector<std::string> unset;     // the out-values before the call
    std::vector<bool> integer;          // which out-values are 32-bit integers
};

template <class Param>
Value<Param> Initial(int place) {
    return kIsOut<Param> ? Kind<Value<Param>>::Unset() : Kind<Value<Param>>::In(place);
}

template <class Param>
void Note(Operation& operation, int place) {
    using K = Kind<Value<Param>>;
    if (kIsOut<Param>) {
        operation.answered.push_back(K::Text(K::Answer(place)));
        operation.unset.push_back(K::Text(K::Unset()));
        operation.integer.push_back(std::is_same_v<Value<Param>, long>);
    } else {
        operation.sent.push_back(K::Text(K::In(place)));
    }
}

template <class Param>
void Record(Outcome& outcome, const Value<Param>& value) {
    if (kIsOut<Param>) {
        outcome.outs.push_back(Kind<Value<Param>>::Text(value));
    }
}

template <class Result, class... Params, std::size_t... Place>
Operation Describe(Result (ZdManager::*method)(Params...), std::index_sequence<Place...>) {
    Operation operation;
    operation.oneWay = std::is_void_v<Result>;
    (Note<Params>(operation, static_cast<int>(Place) + 1), ...);
    operation.call = [method](ZdManager& manager) {
        std::tuple<Value<Params>...> values{Initial<Params>(static_cast<int>(Place) + 1)...};
        Outcome outcome{"none", {}};
        if constexpr (std::is_void_v<Result>) {
            (manager.*method)(std::get<Place>(values)...);
        } else {
            outcome.result = (manager.*method)(std::get<Place>(values)...) ? "true" : "false";
        }
        (Record<Params>(outcome, std::get<Place>(values)), ...);
        return outcome;
    };
    return operation;
}

template <class Result, class... Params>
Operation Op(Result (ZdManager::*method)(Params...)) {
    return Describe(method, std::index_sequence_for<Params...>());
}

struct Forward {
    Operation operation;
    const char* selector;
    const char* fixed = nullptr;  // a value sent before the operation's own, as the log writes it
};

const std::vector<Forward>& Forwards() {
    static const std::vector<Forward> forwards = {
        {Op(&ZdManager::getFileName), "getFileName__OS"},
        {Op(&ZdManager::setFileName), "setFileName__IS"},
        {Op(&ZdManager::getHomeFileName), "getHomeFileName__OS"},
        {Op(&ZdManager::Refresh), "Refresh"},
        {Op(&ZdManager::GetObjectCount), "GetObjectCount__Ib__Ol", "true"},
        {Op(&ZdManager::Zeda3GetObjectCount), "GetObjectCount__Ib__Ol", "false"},
        {Op(&ZdManager::Zeda3GetObjectIDByIndex), "GetObjectIDByIndex__Il__Ib__OS"},
        {Op(&ZdManager::Zeda3GetObjectNameByIndex), "GetObjectNameByIndex__Il__Ib__OS"},
        {Op(&ZdManager::Zeda3GetRootObject), "GetRootObject__OS"},
        {Op(&ZdManager::Zeda3GetFirstChild), "GetFirstChild__IS__OS"},
        {Op(&ZdManager::Zeda3GetNextSibling), "GetNextSibling__IS__OS"},
        {Op(&ZdManager::Zeda3GetPreviousSibling), "GetPreviousSibling__IS__OS"},
        {Op(&ZdManager::Zeda3GetChildCount), "GetChildCount__IS__Ol"},
        {Op(&ZdManager::Zeda3GetParent), "GetParent__IS__OS"},
        {Op(&ZdManager::Zeda3GetObjectID), "GetObjectID__IS__OS"},
        {Op(&ZdManager::Zeda3GetObjectName), "GetObjectName__IS__OS"},
        {Op(&ZdManager::GetObjectFlags), "GetObjectFlags__IS__Ol"},
        {Op(&ZdManager::GetObjectType), "GetObjectType__IS__OS"},
        {Op(&ZdManager::DeleteObject), "DeleteObject__IS__Ob"},
        {Op(&ZdManager::Zeda3HighlightObject), "HighlightObject__IS__Il__Il"},
        {Op(&ZdManager::GetObjectDataString), "GetObjectDataString__Il__IS__OS"},
        {Op(&ZdManager::Zeda3ShowObjects), "ShowObjects__Ib__Ib"},
        {Op(&ZdManager::HighlightHotspot), "HighlightHotspot__Il__IS__Il__Il__Ob"},
        {Op(&ZdManager::getHsVisible), "getHsVisible__Ob"},
        {Op(&ZdManager::setHsVisible), "setHsVisible__Ib"},
        {Op(&ZdManager::GetLayerCount), "GetLayerCount__Ol"},
        {Op(&ZdManager::GetLayerName), "GetLayerName__Il__OS"},
        {Op(&ZdManager::GetLayerVisibility), "GetLayerVisibility__IS__Ob"},
        {Op(&ZdManager::SetLayerVisibility), "SetLayerVisibility__IS__Ib__Ob"},
        {Op(&ZdManager::LayerHasObjects), "LayerHasObjects__IS__Ob"},
        {Op(&ZdManager::Zeda3GetObjectLayer), "GetObjectLayer__IS__OS"},
        {Op(&ZdManager::getViewPortCount), "getViewPortCount__Ol"},
        {Op(&ZdManager::GetViewPortName), "GetViewPortName__Il__OS__Ol"},
        {Op(&ZdManager::getViewPort), "getViewPort__OS"},
        {Op(&ZdManager::setViewPort), "setViewPort__IS"},
        {Op(&ZdManager::getHomeViewPort), "getHomeViewPort__OS"},
        {Op(&ZdManager::GetObjectViewPortFile), "GetObjectViewPortFile__Il__IS__OS"},
        {Op(&ZdManager::GetObjectViewPortName), "GetObjectViewPortName__Il__IS__OS"},
        {Op(&ZdManager::Zeda3GetAttrCount), "GetAttrCount__IS__Ol"},
        {Op(&ZdManager::Zeda3GetAttrByIndex), "GetAttrByIndex__IS__Il__OS"},
        {Op(&ZdManager::Zeda3GetAttrType), "GetAttrType__IS__IS__Ol"},
        {Op(&ZdManager::Zeda3GetAttrValue), "GetAttrValue__IS__IS__OS"},
        {Op(&ZdManager::Zeda3GetIntegerAttrValue), "GetIntegerAttrValue__IS__IS__Ol"},
        {Op(&ZdManager::Zeda3GetFloatAttrValue), "GetFloatAttrValue__IS__IS__Of"},
        {Op(&ZdManager::Zeda3GetStringAttrValue), "GetStringAttrValue__IS__IS__OS"},
        {Op(&ZdManager::Zeda3SetIntegerAttrValue), "SetIntegerAttrValue__IS__IS__Il__Ob"},
        {Op(&ZdManager::Zeda3SetFloatAttrValue), "SetFloatAttrValue__IS__IS__If__Ob"},
        {Op(&ZdManager::Zeda3SetStringAttrValue), "SetStringAttrValue__IS__IS__IS__Ob"},
        {Op(&ZdManager::Zeda3SetGrAttribute), "SetGrAttribute__IS__IS__IS"},
        {Op(&ZdManager::Zeda3CountLinks), "CountLinks__IS__Ol"},
        {Op(&ZdManager::Zeda3GetLinkByIndex), "GetLinkByIndex__IS__Il__OS"},
        {Op(&ZdManager::Zeda3SelectLink), "SelectLink__IS__Ol"},
        {Op(&ZdManager::StartAnimation), "StartAnimation__IS__IS__If__Ob"},
        {Op(&ZdManager::StopAnimations), "StopAnimations__Ib__Ob"},
        {Op(&ZdManager::ConvertAnimationMetadata), "ConvertAnimationMetadata__Ob"},
        {Op(&ZdManager::Zeda7StartAnimation), "StartAnimation__IS__IS__If__Ob"},
        {Op(&ZdManager::Zeda7StopAnimations), "StopAnimations__Ib__Ob"},
        {Op(&ZdManager::Zeda7ConvertAnimationMetadata), "ConvertAnimationMetadata__Ob"},
        {Op(&ZdManager::CountAnimations), "CountAnimations__Ol"},
        {Op(&ZdManager::HasAnimations), "HasAnimations__Il__Ob"},
        {Op(&ZdManager::GetAnimationFlags), "GetAnimationFlags__Il__Ol"},
        {Op(&ZdManager::GetAnimationObjectID), "GetAnimationObjectID__Il__OS"},
        {Op(&ZdManager::GetAnimationSequenceName), "GetAnimationSequenceName__Il__OS"},
        {Op(&ZdManager::CountObjectAnimations), "CountObjectAnimations__IS__Ol"},
        {Op(&ZdManager::GetObjectAnimationFlags), "GetObjectAnimationFlags__IS__Il__Ol"},
        {Op(&ZdManager::GetObjectAnimationSequenceName),
         "GetObjectAnimationSequenceName__IS__Il__OS"},
        {Op(&ZdManager::HighlightCallout), "HighlightCallout__IS__Il__Il"},
        {Op(&ZdManager::GetCalloutCount), "GetCalloutCount__Ol"},
        {Op(&ZdManager::GetCallout), "GetCallout__Il__OS"},
        {Op(&ZdManager::GetCalloutLabel), "GetCalloutLabel__IS__OS"},
        {Op(&ZdManager::GetCalloutTargetCount), "GetCalloutTargetCount__IS__Ol"},
        {Op(&ZdManager::GetCalloutTarget), "GetCalloutTarget__IS__Il__OS"},
        {Op(&ZdManager::GetObjectCalloutCount), "GetObjectCalloutCount__IS__Ol"},
        {Op(&ZdManager::GetObjectCallout), "GetObjectCallout__IS__Il__OS"},
        {Op(&ZdManager::GetCalloutByAttribute), "GetCalloutByAttribute__IS__IS__OS"},
        {Op(&ZdManager::getObjectTipState), "getObjectTipState__Ol"},
        {Op(&ZdManager::setObjectTipState), "setObjectTipState__Il"},
        {Op(&ZdManager::GetObjectTip), "GetObjectTip__Il__IS__OS"},
        {Op(&ZdManager::SetObjectTip), "SetObjectTip__Il__IS__IS"},
        {Op(&ZdManager::GetObjectTipColor), "GetObjectTipColor__Ib__Ol"},
        {Op(&ZdManager::SetObjectTipColor), "SetObjectTipColor__Il__Il"},
        {Op(&ZdManager::SetObjectTipStyle), "SetObjectTipStyle__IS__Is__Is__Is"},
        {Op(&ZdManager::Zeda3GetObjectTip), "GetObjectTip__IS__OS"},
        {Op(&ZdManager::Zeda3SetObjectTip), "SetObjectTip__IS__IS"},
        {Op(&ZdManager::Zeda3SetObjectTipStyle), "SetObjectTipStyle__IS__Is__Is__Is__Is__Is"},
        {Op(&ZdManager::Zeda4ConfigMagnifier), "ConfigMagnifier__Il__Il__Il__Id__Id__Id__Ob"},
        {Op(&ZdManager::Zeda4OpenMagnifier), "OpenMagnifier__Ob"},
        {Op(&ZdManager::Zeda4CloseMagnifier), "CloseMagnifier"},
        {Op(&ZdManager::Zeda4GetMagnifierState), "GetMagnifierState__Ol"},
        {Op(&ZdManager::Zeda4SetMagnifierScale), "SetMagnifierScale__Id__Ob"},
        {Op(&ZdManager::Zeda4GetMagnifierScale), "GetMagnifierScale__Od"},
        {Op(&ZdManager::Zeda4ConfigGlobalView), "ConfigGlobalView__Il__Il__Il__Ib__Is__Il__Ob"},
        {Op(&ZdManager::Zeda4OpenGlobalView), "OpenGlobalView__Ob"},
        {Op(&ZdManager::Zeda4CloseGlobalView), "CloseGlobalView"},
        {Op(&ZdManager::Zeda4GetGlobalViewState), "GetGlobalViewState__Ol"},
        {Op(&ZdManager::ConfigPrinting), "ConfigPrinting__Is__Is__Is__Id__Ob"},
        {Op(&ZdManager::SetPrintStrings), "SetPrintStrings__IS__IS"},
        {Op(&ZdManager::SetPrintStringStyle),
         "SetPrintStringStyle__Is__IS__Is__Is__Is__Id__Id__Id__Id"},
        {Op(&ZdManager::DoPrint), "DoPrint__Is__Is__Is__Id"},
        {Op(&ZdManager::BitmapPrint), "BitmapPrint__OS"},
        {Op(&ZdManager::Zeda4SetPreference), "SetPreference__IS__IS"},
        {Op(&ZdManager::Zeda4GetPreference), "GetPreference__IS__OS"},
        {Op(&ZdManager::Zeda4EditPreferences), "EditPreferences"},
        {Op(&ZdManager::AddContextMenuItem), "AddContextMenuItem__IS__Ib__Os"},
        {Op(&ZdManager::CreateContextMenu), "CreateContextMenu__Os"},
        {Op(&ZdManager::DisposeContextMenu), "DisposeContextMenu"},
        {Op(&ZdManager::EnableContextMenuItem), "EnableContextMenuItem__Is__Ib__Ob"},
        {Op(&ZdManager::DoPopupMenu), "DoPopupMenu__Il__Il__Ob"},
        {Op(&ZdManager::Zeda4StartRedlining), "StartRedlining__Il__Ob"},
        {Op(&ZdManager::Zeda4StopRedlining), "StopRedlining"},
        {Op(&ZdManager::Zeda4ExportRedlining), "ExportRedlining__IS__IS__Ob"},
        {Op(&ZdManager::Zeda5ImportRedlining), "ImportRedlining__IS__Ob"},
        {Op(&ZdManager::HideRedlining), "HideRedlining__Ib"},
        {Op(&ZdManager::AboutBox), "AboutBox"},
        {Op(&ZdManager::GetVersion), "GetVersion__OS"},
        {Op(&ZdManager::ConfigEvents), "ConfigEvents__Il"},
        {Op(&ZdManager::SetZoomRange), "SetZoomRange__Id__Id"},
        {Op(&ZdManager::SetPassword), "SetPassword__IS__Ob"},
        {Op(&ZdManager::Zeda4SetValue), "SetValue__IS__IS"},
        {Op(&ZdManager::Zeda4GetValue), "GetValue__IS__OS"},
        {Op(&ZdManager::Zeda7ConfigTools), "ConfigTools__Il__Il__Il__Il__Ib__Ib"},
        {Op(&ZdManager::Zeda7CreateText), "CreateText__If__If__IS__IS__Is__Is__Is__IS__OS"},
        {Op(&ZdManager::GetDocumentFlags), "GetDocumentFlags__Ol"},
        {Op(&ZdManager::Zeda5GetTiffImageCount), "GetTiffImageCount__Ol"},
        {Op(&ZdManager::ConvertTranslationMetadata), "ConvertTranslationMetadata__Ob"},
        {Op(&ZdManager::getOffsetX), "getOffsetX__Od"},
        {Op(&ZdManager::getOffsetY), "getOffsetY__Od"},
        {Op(&ZdManager::getViewSize), "getViewSize__Od"},
        {Op(&ZdManager::setOffsetX), "setOffsetX__Id"},
        {Op(&ZdManager::setOffsetY), "setOffsetY__Id"},
        {Op(&ZdManager::setViewSize), "setViewSize__Id"},
        {Op(&ZdManager::getPropertyChangeMode), "getPropertyChangeMode__Ob"},
        {Op(&ZdManager::setPropertyChangeMode), "setPropertyChangeMode__Ib"},
        {Op(&ZdManager::getExtentX), "getExtentX__Od"},
        {Op(&ZdManager::getExtentY), "getExtentY__Od"},
        {Op(&ZdManager::getResizeToFit), "getResizeToFit__Ob"},
        {Op(&ZdManager::setResizeToFit), "setResizeToFit__Ib"},
        {Op(&ZdManager::getPreview), "getPreview__Ob"},
        {Op(&ZdManager::setPreview), "setPreview__Ib"},
        {Op(&ZdManager::getAllowJumps), "getAllowJumps__Ob"},
        {Op(&ZdManager::setAllowJumps), "setAllowJumps__Ib"},
        {Op(&ZdManager::getActiveTool), "getActiveTool__Ol"},
        {Op(&ZdManager::setActiveTool), "setActiveTool__Il"},
        {Op(&ZdManager::getAppName), "getAppName__OS"},
        {Op(&ZdManager::getAppVersion), "getAppVersion__OS"},
        {Op(&ZdManager::HighlightSearch), "HighlightSearch__IS"},
        {Op(&ZdManager::SetRLAnnotationNote), "SetRLAnnotationNote__Il__IS__IS__Il__Il__Il__Il"},
    };
    return forwards;
}

// The call that the row's operation must make on the engine.
std::string EngineCall(const Forward& forward) {
    std::string call = "engine " + std::string(forward.selector);
    if (forward.fixed != nullptr) {
        call += " " + std::string(forward.fixed);
    }
    for (const std::string& value : forward.operation.sent) {
        call += " " + value;
    }
    return call;
}

// The viewer's 2D engine, answering every two-way method with its out-values and result.
std::string AnsweringScenario(bool result) {
    std::string scenario = kEngineScenario;
    for (const Forward& forward : Forwards()) {
        if (forward.operation.oneWay) {
            continue;
        }
        scenario += "answer engine " + std::string(forward.selector) + " ->";
        for (const std::string& value : forward.operation.answered) {
            scenario += " " + value;
        }
        scenario += result ? " true\n" : " false\n";
    }
    return scenario;
}

// What the host reads after the engine answered with result: integer out-values only on true.
std::vector<std::string> OutsRead(const Operation& operation, bool result) {
    std::vector<std::string> outs = operation.answered;
    for (std::size_t index = 0; index < outs.size(); ++index) {
        if (operation.integer[index] && !result) {
            outs[index] = operation.unset[index];
        }
    }
    return outs;
}

class ZedaForwardTest : public ZedaRoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ZedaForwardTest, EachOperationReachesItsEngineMethodAndReadsItsAnswer) {
    const bool answer = GetParam();
    ASSERT_TRUE(StartLoaded(AnsweringScenario(answer)));
    std::vector<std::string> expectedCalls = {"control GetWebInterface", "api GetZedaEngine"};

    for (const Forward& forward : Forwards()) {
        SCOPED_TRACE(forward.selector);
        const Outcome outcome = Zd(forward.operation.call);
        if (forward.operation.oneWay) {
            EXPECT_EQ(outcome.result, "none");
        } else {
            EXPECT_EQ(outcome.result, answer ? "true" : "false");
        }
        EXPECT_EQ(outcome.outs, OutsRead(forward.operation, answer));
        expectedCalls.push_back(EngineCall(forward));
    }

    // The engine, looked up once, receives each operation's values in order.
    const std::vector<std::string> calls = NextCalls(expectedCalls.size());
    ASSERT_EQ(calls.size(), expectedCalls.size());
    for (std::size_t index = 0; index < calls.size(); ++index) {
        EXPECT_EQ(calls[index], expectedCalls[index]);
    }
}

INSTANTIATE_TEST_SUITE_P(EngineAnswers, ZedaForwardTest, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "True" : "False"; });

struct MissingEngine {
    const char* name;
    const char* scenario;
};

class ZedaWithoutEngineTest : public ZedaRoadTest,
                              public ::testing::WithParamInterface<MissingEngine> {};

TEST_P(ZedaWithoutEngineTest, EveryOperationGivesFalseAndLeavesItsOutValues) {
    ASSERT_TRUE(StartLoaded(GetParam().scenario));

    for (const Forward& forward : Forwards()) {
        SCOPED_TRACE(forward.selector);
        const Outcome outcome = Zd(forward.operation.call);
        EXPECT_EQ(outcome.result, forward.operation.oneWay ? "none" : "false");
        EXPECT_EQ(outcome.outs, forward.operation.unset);
    }

    const std::vector<std::string> calls = NextCalls(Forwards().size());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "control GetWebInterface"),
              static_cast<std::ptrdiff_t>(Forwards().size()))
        << "every operation looks the engine up again";
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("engine ", 0) == 0; }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Chains, ZedaWithoutEngineTest,
                         ::testing::Values(MissingEngine{"NoWebInterface", ""},
                                           MissingEngine{
                                               "WebInterfaceWithoutPluginApi",
                                               "object web lmkapp::WebInterface\n"
                                               "answer control GetWebInterface -> @web\n"},
                                           MissingEngine{"NoEngine",
                                                         "object api lmkapp::PluginAPI\n"
                                                         "answer control GetWebInterface -> @api\n"
                                                         "answer api GetZedaEngine -> null\n"}),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace host_test
