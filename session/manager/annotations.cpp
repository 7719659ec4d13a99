// Annotations: the annotation sets of the loaded content, markups and measurements drawn by the
// user, labels, the annotation-set table's entries, the removal of markups and the servant that
// reports the viewer's own annotation changes.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "lmkapp/anno_set_table.h"
#include "lmkapp/structure.h"
#include "session/manager/hex_colour.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/plugin_actions.h"
#include "session/servants/callback_servants.h"
#include "yp/tracer.h"

namespace lmplugin {

namespace {

const yp::LMTracer kTracer("lmplugin", "LmPluginManager");

struct AnnotationKind {
    const char* kind;
    const char* command;
};

// The markups and measurements the user can draw, by the host's kind and the viewer's command.
constexpr AnnotationKind kAnnotationKinds[] = {
    {"rectangle", "addrect"},
    {"ellipse", "addellipse"},
    {"rectanglemarker", "addrectmarker"},
    {"ellipsemarker", "addellipsemarker"},
    {"box", "addbox"},
    {"sphere", "addsphere"},
    {"leaderline", "addleaderarrow"},
    {"leaderlabel", "addleaderlabel"},
    {"freehand", "addfreehand"},
    {"summary", "adddimension"},
    {"distance", "adddistance"},
    {"length", "addlength"},
    {"area", "addarea"},
    {"massproperties", "addmassproperties"},
    {"centerline", "addcenterline"},
    {"diameter", "adddiameter"},
    {"angle", "addangle"},
    {"mingap", "addmingap"},
    {"conductivepath", "addconductivepath"},
};

struct MarkupKind {
    const char* kind;
    std::int32_t code;
};

// The markups that the shape scene removes, by the host's kind and the scene's code.
constexpr MarkupKind kMarkupKinds[] = {
    {"all", 0},
    {"measurement", 1},
    {"annotation", 2},
};

// The viewer's command for a kind, matched exactly; null for a kind not in the table.
const char* AnnotationCommand(const yu::Symbol& kind) {
    for (const AnnotationKind& entry : kAnnotationKinds) {
        if (kind == entry.kind) {
            return entry.command;
        }
    }
    return nullptr;
}

std::optional<std::int32_t> MarkupCode(const yu::Symbol& kind) {
    for (const MarkupKind& entry : kMarkupKinds) {
        if (kind == entry.kind) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// The annotation-set table of the loaded content; null without a world, structure or table.
yu::SmartPtr<lmkapp::AnnoSetTable> AnnoSetTableOf(const yu::SmartPtr<lmkapp::World>& world) {
    const auto structure = world ? world->GetStructure() : yu::SmartPtr<lmkapp::Structure>();
    return structure ? structure->GetAnnoSetTable() : yu::SmartPtr<lmkapp::AnnoSetTable>();
}

}  // namespace

// The viewer counts in unsigned numbers; a count beyond the signed range reads as the largest.
long LmPluginManagerImpl::GetNumOfAnnotations() {
    const auto module = GetWebApiModule();
    if (!module) {
        return 0;
    }
    const std::uint32_t count = module->GetNumberOfAnnotationSets();
    return static_cast<long>(
        std::min<std::uint32_t>(count, std::numeric_limits<std::int32_t>::max()));
}

void LmPluginManagerImpl::AddAnnotation(const yu::Symbol& kind, const yu::Symbol& value) {
    if (!m_embeddedControl) {
        return;
    }
    const char* command = AnnotationCommand(kind);
    if (command == nullptr) {
        kTracer(yp::TraceType::Error, "AddAnnotation invalid: %s\n", kind.safe_c_str());
        return;
    }
    m_embeddedControl->AddAnnotation(yu::Symbol(command), value);
}

void LmPluginManagerImpl::AddAnnotationLabel(const yu::Symbol& label, long number,
                                             const yu::Symbol& firstColor,
                                             const yu::Symbol& secondColor) {
    if (m_embeddedControl) {
        m_embeddedControl->AddAnnotationLabel(label, static_cast<std::int32_t>(number),
                                              ReadHexColour(firstColor),
                                              ReadHexColour(secondColor));
    }
}

void LmPluginManagerImpl::CreateAnnotation(const yu::Symbol& annotationName, const yu::Symbol& a,
                                           const yu::Symbol& b, const yu::Symbol& c,
                                           const yu::Symbol& d) {
    const yu::Symbol eventName("CREATE_ANNOTATION");
    if (!m_embeddedControl) {
        if (m_actions != nullptr) {
            m_actions->OnAnnotationEvent(eventName, annotationName, false);
        }
        return;
    }
    m_embeddedControl->CreateAnnoSetTableEntry(
        annotationName, a, b, c, d,
        StartCompletion(std::make_unique<AnnotationEvent>(Owner(), eventName, annotationName)));
}

void LmPluginManagerImpl::ChangeAnnoSetTable(
    const char* eventName, const yu::Symbol& annotationName,
    const std::function<void(lmkapp::AnnoSetTable&, const yu::SmartPtr<lmkapp::AsyncEventIf>&)>&
        change) {
    const auto table = AnnoSetTableOf(m_world);
    if (!table) {
        if (m_actions != nullptr) {
            m_actions->OnAnnotationEvent(yu::Symbol(eventName), annotationName, false);
        }
        return;
    }
    change(*table, StartCompletion(std::make_unique<AnnotationEvent>(Owner(), yu::Symbol(eventName),
                                                                     annotationName)));
}

void LmPluginManagerImpl::DeleteAnnotation(const yu::Symbol& annotationName) {
    ChangeAnnoSetTable("DELETE_ANNOTATION", annotationName,
                       [&](lmkapp::AnnoSetTable& table, const auto& completion) {
                           table.DeleteAnnoSetTableEntry(annotationName, completion);
                       });
}

void LmPluginManagerImpl::RenameAnnotation(const yu::Symbol& oldName, const yu::Symbol& newName) {
    ChangeAnnoSetTable("RENAME_ANNOTATION", oldName,
                       [&](lmkapp::AnnoSetTable& table, const auto& completion) {
                           table.RenameAnnoSetTableEntry(oldName, newName, completion);
                       });
}

void LmPluginManagerImpl::SaveAnnotation(const yu::Symbol& annotationName) {
    ChangeAnnoSetTable("SAVE_ANNOTATION", annotationName,
                       [&](lmkapp::AnnoSetTable& table, const auto& completion) {
                           table.SaveAnnoSetTableEntry(annotationName, completion);
                       });
}

// Only the kinds of the table are sent: the scene removes every markup for code 0, which an
// unknown kind must not stand for.
void LmPluginManagerImpl::DeleteAnnotations(const yu::Symbol& kind) {
    const auto code = MarkupCode(kind);
    if (!code) {
        kTracer(yp::TraceType::Error, "DeleteAnnotations invalid: %s\n", kind.safe_c_str());
        return;
    }
    if (const auto scene = GetShapeScene()) {
        scene->RemoveMarkups(false, *code);
    }
}

// The world is asked for again and replaces the one kept. Every call registers a servant of its
// own, reporting with its request id.
void LmPluginManagerImpl::RegisterAnnotationEvents(unsigned int requestId) {
    if (!m_embeddedControl) {
        return;
    }
    m_world = m_embeddedControl->GetWorld();
    if (!m_world) {
        return;
    }
    const auto servant = Managed(new lmkapp::AnnotationSaveEventIfImpl());
    servant->SetOwner(Owner());
    servant->SetRequestId(requestId);
    m_world->SetAnnotationSaveEvent(servant);
}

}  // namespace lmplugin
