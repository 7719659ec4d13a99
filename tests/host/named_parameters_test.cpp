// Named parameters as the viewer receives them: the block that SetStringParam fills reaches
// the viewer's window initialisation and the load, whatever the order the host gave the
// parameters in; UpdateStringParam while the viewer runs changes the colour and rules at once,
// and a source at the next load, once, after the load that runs.

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "road_fixture.h"
#include "support/launch_environment.h"

namespace host_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

void* const kCookie = reinterpret_cast<void*>(0x9a7a);

// The calls of the road itself, which carry no parameter.
const std::set<std::string> kRoadMethods = {
    "GetRemoteInterface", "RegisterProtocolHandler", "GetEmbeddedControl", "RegisterPluginIf",
    "GetWorld",           "CreateParentWindow",      "Initialise",         "GetEmbedWindow",
    "GetActiveView",      "GetRendererProgress"};

// SetLocale__IS gives SetLocale. A selector without a signature, such as GetWorld, is returned
// whole, because find then gives npos.
std::string MethodName(const std::string& selector) {
    return selector.substr(0, selector.find("__"));
}

// The calls that carry parameters, from the index from on, as "object selector values".
std::vector<std::string> ParameterCalls(const support::ViewerLog& log, std::size_t from = 0) {
    std::vector<std::string> calls;
    const auto records = log.Calls();
    // The index counts all logged calls, those of the road included, and not the entries of the
    // result.
    for (std::size_t i = from; i < records.size(); ++i) {
        // Calls are left out by a list of known names, so an unexpected call stays in the result
        // and makes an exact comparison fail.
        if (kRoadMethods.count(MethodName(records[i].selector)) != 0) {
            continue;
        }
        calls.push_back(support::CallText(records[i]));
    }
    return calls;
}

// What the window initialisation sends: each world setting with its value ("" unless given).
std::vector<std::string> GuiCalls(const std::map<std::string, std::string>& values) {
    std::vector<std::string> calls;
    // This array fixes the expected order; the order of the map passed in has no influence. A
    // setting missing from the map is still expected, with an empty text.
    for (const char* method :
         {"SetAutoLoadOptions", "SetLocale", "SetUsersName", "SetUsersEmail", "SetUsersId",
          "SetUsersTelephone", "SetSaveURL", "SetNonce", "SetAppRulesUrl", "SetContainerOid"}) {
        const auto found = values.find(method);
        calls.push_back(std::string("world ") + method + "__IS \"" +
                        (found == values.end() ? "" : found->second) + "\"");
    }
    return calls;
}

// The first list is taken by value, so the caller's list stays as it was.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The raw text begins with the quote that closes the source, followed by six empty texts and the
// handler. The sets that fill those six fields write the call out in full.
std::string OpenCall(const std::string& source) {
    return "control FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf \"" + source +
           R"(" "" "" "" "" "" "" <lmkapp::AsyncEventIf>)";
}

bool StartedAsThumbnail(const support::ViewerLog& log) {
    for (const auto& line : log.Lines()) {
        if (line.kind == "start") {
            // Fields are compared as logged, with their quotes. The first start line decides, and
            // a log without one gives false.
            return std::find(line.fields.begin(), line.fields.end(), "\"-thumbnail\"") !=
                   line.fields.end();
        }
    }
    return false;
}

// What the trio below has to produce: names and values are paired by position, the value of
// pathToModel also serves as the path, and the connection id comes last.
const char* const kLocationUrl =
    "__lmbnfs:///models/pump.lmt?serverURL=http://srv&pathToModel=/models/pump.lmt"
    "&LMQConnectionID=c-42";

// Two lists split at semicolons, with one value for each name, and the connection id on its own.
const Params kTrio = {{"locParamNames", "serverURL;pathToModel"},
                      {"locParamValues", "http://srv;/models/pump.lmt"},
                      {"LMQConnectionID", "c-42"}};

// With the trio, the location URL overrides edurl, renderatstartup and the thumbnail flag
// whenever they come; the later names are filed all the same.
const Params kOthers = {{"edurl", "plain.lmt"},
                        {"thumbnailView", "false"},
                        {"renderatstartup", "emptyshape"},
                        {"locale", "fr"},
                        {"nonce", "n-1"},
                        {"containeroid", "oid-7"},
                        {"apprulesurl", "rules.json"},
                        {"linkurl", "http://link"},
                        {"defaultdisplaylanguages", "de,en"},
                        {"username", "Ann"}};

// Shared by all sets that give the trio and kOthers. The values plain.lmt, "false" and
// "emptyshape" from kOthers do not appear, since the location overrides them, and "de,en" is
// expected as a list of two languages.
const std::vector<std::string> kLocationCalls =
    Joined(GuiCalls({{"SetLocale", "fr"},
                     {"SetUsersName", "Ann"},
                     {"SetNonce", "n-1"},
                     {"SetAppRulesUrl", "rules.json"},
                     {"SetContainerOid", "oid-7"}}),
           {"world SetForceBranchLinkExpansion",
            R"(world SetDisplayLanguages__IQS__IRlmkapp::AsyncEventIf ["de" "en"] null)",
            "control SetAutoLoad__IS \"true\"", "control SetLinkURL__IS \"http://link\"",
            OpenCall(kLocationUrl)});

// The trio in each of its six orders, its three names spread among the others (which are
// turned a step further for each order).
std::vector<Params> TrioOrders() {
    std::vector<Params> orders;
    // The indexes start in ascending order because next_permutation ends at the highest order;
    // from any other start some of the six would be missed.
    std::array<int, 3> trio = {0, 1, 2};
    int turn = 0;
    do {
        Params others = kOthers;
        // The first order leaves the others as they are, the second begins with thumbnailView, and
        // so on. The remainder keeps the turn within the list.
        std::rotate(others.begin(), others.begin() + (turn++ % others.size()), others.end());
        Params order;
        for (std::size_t i = 0; i < others.size(); ++i) {
            // A name of the trio goes in before the others at index 0, 4 and 8, which gives 13
            // parameters in all. The second condition keeps the index inside the trio if the list
            // of others grows.
            if (i % 4 == 0 && i / 4 < trio.size()) {
                order.push_back(kTrio[static_cast<std::size_t>(trio[i / 4])]);
            }
            order.push_back(others[i]);
        }
        orders.push_back(order);
    } while (std::next_permutation(trio.begin(), trio.end()));
    return orders;
}

// One case of the parameterised test. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct ParameterSet {
    std::string name;
    Params params;
    bool thumbnail;                  // the viewer is started with "-thumbnail"
    std::vector<std::string> calls;  // what initialisation and load send, in order
};

// GoogleTest finds this by the type's namespace and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const ParameterSet& set, std::ostream* out) {
    *out << set.name;
}

// Builds all cases with the calls each must cause. In EveryFieldByItsName, SetUrlBase and
// SetUIConfigURL are expected twice, once on each side of the colour and viewing mode, while the
// unknown name colour causes no call.
std::vector<ParameterSet> ParameterSets() {
    std::vector<ParameterSet> sets;
    int number = 0;
    for (const Params& order : TrioOrders()) {
        sets.push_back({"TrioOrder" + std::to_string(++number), order, true, kLocationCalls});
    }
    // Here the whole trio comes before every other name, so edurl, thumbnailView and
    // renderatstartup are all given after the location is complete and still must not replace it.
    Params reversed(kOthers.rbegin(), kOthers.rend());
    reversed.insert(reversed.begin(), kTrio.rbegin(), kTrio.rend());
    sets.push_back({"TrioFirstOthersReversed", reversed, true, kLocationCalls});
    // The names work in lower case too; the texts inside the values keep their case and reach the
    // URL unchanged.
    sets.push_back(
        {"LowerCaseTrio",
         {{"locparamnames", "serverURL;pathToModel"},
          {"locparamvalues", "http://srv;/models/pump.lmt"},
          {"lmqconnectionid", "c-42"}},
         true,
         Joined(GuiCalls({}), {"world SetForceBranchLinkExpansion",
                               "control SetAutoLoad__IS \"true\"", OpenCall(kLocationUrl)})});
    // A location that cannot be built leaves the block as it was.
    sets.push_back({"LocationListsOfDifferentLengths",
                    {{"edurl", "plain.lmt"},
                     {"locParamNames", "serverURL;pathToModel"},
                     {"locParamValues", "http://srv"},
                     {"LMQConnectionID", "c-42"}},
                    false,
                    Joined(GuiCalls({}), {OpenCall("plain.lmt")})});
    // Only the first letter differs from the accepted spelling. Lower case and the mixed form
    // work, but not any mix of cases, so the location stays incomplete and edurl is opened.
    sets.push_back({"LocationNameMisspelt",
                    {{"edurl", "plain.lmt"},
                     {"LocParamNames", "serverURL;pathToModel"},
                     {"locParamValues", "http://srv;/models/pump.lmt"},
                     {"LMQConnectionID", "c-42"}},
                    false,
                    Joined(GuiCalls({}), {OpenCall("plain.lmt")})});
    // The thumbnail flag: "true" in any letter case, nothing else.
    for (const char* value : {"true", "TRUE", "tRuE"}) {
        // The flag shows twice: in the viewer's command line and as SetForceBranchLinkExpansion
        // before the load.
        sets.push_back(
            {std::string("Thumbnail_") + value,
             {{"src", "a.lmt"}, {"thumbnailView", value}},
             true,
             Joined(GuiCalls({}), {"world SetForceBranchLinkExpansion", OpenCall("a.lmt")})});
    }
    for (const char* value : {"false", "yes", ""}) {
        // The empty value gets the word "empty" in the test's name, as it would otherwise leave
        // nothing after the underscore.
        sets.push_back({std::string("NoThumbnail_") + (*value ? value : "empty"),
                        {{"src", "a.lmt"}, {"thumbnailview", value}},
                        false,
                        Joined(GuiCalls({}), {OpenCall("a.lmt")})});
    }
    // The fields of the block, each by its own name; names outside it are kept only.
    sets.push_back(
        {"EveryFieldByItsName",
         {{"useremail", "a@example.org"},
          {"userid", "u7"},
          {"usertelno", "123"},
          {"saveurl", "http://save"},
          {"configoptions", "splitwindow=0"},
          {"getetb", "false"},
          {"backgroundcolor", "ff0000:0000ff"},
          {"viewingmode", "perspective"},
          {"urlbase", "http://base"},
          {"renderannotation", "yes"},
          {"mapurl", "m"},
          {"urltemplate", "t"},
          {"getmarkupurl", "g"},
          {"viewableoid", "v"},
          {"uiconfigurl", "ui"},
          {"sourceurl", "s.lmt"},
          {"colour", "ignored"}},
         false,
         Joined(GuiCalls({{"SetAutoLoadOptions", "splitwindow=0"},
                          {"SetUsersEmail", "a@example.org"},
                          {"SetUsersId", "u7"},
                          {"SetUsersTelephone", "123"},
                          {"SetSaveURL", "http://save"}}),
                {"control SetUIConfigURL__IS \"ui\"", "control SetUrlBase__IS \"http://base\"",
                 "control SetLoadETB__Ib false", "control SetBackgroundColor__Il__Il 16711680 255",
                 "control SetViewingMode__Il 0", "control SetRenderAnnotation__IS \"yes\"",
                 "control SetUrlBase__IS \"http://base\"", "control SetUIConfigURL__IS \"ui\"",
                 "control FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf "
                 R"("s.lmt" "m" "t" "g" "v" "ui" "" <lmkapp::AsyncEventIf>)"})});
    return sets;
}

// Joins the road's fixture with the parameter, so each set runs as a test of its own with its own
// viewer.
class ParameterSetTest : public RoadTest, public ::testing::WithParamInterface<ParameterSet> {};

TEST_P(ParameterSetTest, ReachesTheViewersInitialisationAndLoad) {
    const ParameterSet& set = GetParam();
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = StartControl(kCookie, set.params);
    ASSERT_NE(control, nullptr);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    // The flag is part of the launch, so it shows that the parameters given to StartControl were
    // applied before the viewer was started.
    EXPECT_EQ(StartedAsThumbnail(viewer.Log()), set.thumbnail);
    // Compares the complete list from the first call on, so a value sent twice or in another place
    // fails as well.
    EXPECT_THAT(ParameterCalls(viewer.Log()), ElementsAreArray(set.calls)) << LogText(viewer.Log());
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// The name function puts the set's name, such as TrioOrder1, into the test's name in place of a
// running number.
INSTANTIATE_TEST_SUITE_P(Sets, ParameterSetTest, ::testing::ValuesIn(ParameterSets()),
                         [](const ::testing::TestParamInfo<ParameterSet>& set) {
                             return set.param.name;
                         });

class UpdateTest : public RoadTest {
  protected:
    // Updates a parameter on the host thread, then asks the viewer something, after whose
    // answer it has logged what the update sent. The parameter calls the update made.
    std::vector<std::string> Update(lmlib::QuarnManager* control, const support::ViewerLog& log,
                                    const char* name, const char* value) {
        std::size_t before = 0;
        // The count, the update and the question run as one piece of work on the host thread. The
        // locals are captured by reference and before is used afterwards, so this relies on Run
        // returning only when the work is done.
        m_host.Run([&] {
            before = log.Calls().size();
            control->UpdateStringParam(yu::Symbol(name), yu::Symbol(value));
            control->GetLmPluginManager()->GetEmbedWindow();
        });
        // GetEmbedWindow itself is one of the road's methods, so the question does not show up in
        // the result.
        return ParameterCalls(log, before);
    }
};

// Goes through the three kinds of parameter in one session: those sent at once, those only stored,
// and sources, which start a load that also carries stored values. The steps build on each other,
// as later loads repeat the colour and viewing mode set earlier.
TEST_F(UpdateTest, ColourAndRulesReachTheViewerAtOnceAndASourceLoadsWithTheBlockAsItIsThen) {
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = StartControl(kCookie, {{"src", "a.lmt"}});
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());

    // 00ff00 is 255 * 256 = 65280.
    EXPECT_THAT(Update(control, viewer.Log(), "backgroundcolor", "ff0000:00ff00"),
                ElementsAreArray({"control SetBackgroundColor__Il__Il 16711680 65280"}));
    EXPECT_THAT(Update(control, viewer.Log(), "apprulesurl", "rules.json"),
                ElementsAreArray({"world SetAppRulesUrl__IS \"rules.json\""}));
    // None of these sends anything when it is updated. Of the five, only the viewing mode appears
    // in the next load; userid and locale belong to the window's initialisation, which is over.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"lmt", ""},
                                                          {"userid", "u7"},
                                                          {"locale", "fr"},
                                                          {"viewingmode", "orthographic"},
                                                          {"thumbnailView", "false"}}) {
        EXPECT_THAT(Update(control, viewer.Log(), name, value), IsEmpty()) << name;
    }
    // "false" does not set the thumbnail flag; the stored viewing mode goes with the next load.
    EXPECT_THAT(Update(control, viewer.Log(), "src", "b.lmt"),
                ElementsAreArray(
                    std::vector<std::string>{"control SetBackgroundColor__Il__Il 16711680 65280",
                                             "control SetViewingMode__Il 1", OpenCall("b.lmt")}));
    // The first completion came from the start, so two are needed. Without this wait the next
    // source could fall into the running load and be put off until its end.
    ASSERT_TRUE(HostCallbacks::WaitFor(HostLine(kCookie, "LoadComplete"), kPatience, 2));
    // Stored without a call; the effect is seen in the load that follows, which begins with
    // SetForceBranchLinkExpansion.
    EXPECT_THAT(Update(control, viewer.Log(), "thumbnailView", "TRUE"), IsEmpty());
    // A new edurl starts a load even though src is still set, and that load then picks its source
    // from the block, so b.lmt is opened again.
    EXPECT_THAT(Update(control, viewer.Log(), "edurl", "c.lmt"),
                ElementsAreArray(
                    std::vector<std::string>{"world SetForceBranchLinkExpansion",
                                             "control SetBackgroundColor__Il__Il 16711680 65280",
                                             "control SetViewingMode__Il 1", OpenCall("b.lmt")}))
        << "src still comes first";
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

TEST_F(UpdateTest, SourcesChangedWhileALoadRunsGiveOneReloadWithTheLastAtItsCompletion) {
    // The scenario holds back the completion of each FileOpen, which leaves time for updates
    // during the load. $7 is the eighth argument, the completion handler.
    support::LaunchEnvironment viewer(R"(include default
on control FileOpen
    wait 300
    call $7 OnComplete 0
    call plugin LoadComplete
end
)");
    lmlib::QuarnManager* control = StartControl(kCookie, {{"src", "first.lmt"}});
    HandOver(control);
    // Waits for the call and not for its completion, so the updates below meet a load that is
    // under way.
    ASSERT_TRUE(viewer.Log().WaitForCall("FileOpen", kPatience)) << LogText(viewer.Log());
    // The empty results show that the updates are held back. The source given here is replaced by
    // the later one and must never reach the viewer.
    EXPECT_THAT(Update(control, viewer.Log(), "src", "second.lmt"), IsEmpty());
    EXPECT_THAT(Update(control, viewer.Log(), "viewingmode", "orthographic"), IsEmpty());
    EXPECT_THAT(Update(control, viewer.Log(), "src", "third.lmt"), IsEmpty());
    // Confirms that the three updates really came during the load; after a completion their empty
    // results would prove something else.
    EXPECT_EQ(HostCallbacks::Count(HostLine(kCookie, "LoadComplete")), 0) << "the load still runs";

    // Two completions are expected for three sources: one for first.lmt and one for third.lmt.
    ASSERT_TRUE(HostCallbacks::WaitFor(HostLine(kCookie, "LoadComplete"), kPatience, 2))
        << LogText(viewer.Log());
    // Past the second completion: a further reload would have reached the viewer by now.
    m_host.Run([control] { control->GetLmPluginManager()->GetEmbedWindow(); });
    // Read from the start of the log. The viewing mode stored during the first load goes out
    // before the second FileOpen, and second.lmt is absent.
    EXPECT_THAT(ParameterCalls(viewer.Log()),
                ElementsAreArray(
                    Joined(GuiCalls({}), {OpenCall("first.lmt"), "control SetViewingMode__Il 1",
                                          OpenCall("third.lmt")})));
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

}  // namespace
}  // namespace host_test
