// Screen and view captures, the clipboard and unfinished downloads, and the host's transfer
// reports on their way back to the viewer.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lmkapp/drawing_view.h"
#include "lmkapp/image_view.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/plugin_actions.h"
#include "session/servants/protocol_handler.h"
#include "yu/file_system.h"

namespace lmplugin {

namespace {

// The longest image format accepted: it becomes the extension of a file the library makes.
constexpr std::size_t kMaxFormatLength = 8;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether the host's image format is a short run of letters and digits, such as "png".
bool IsImageFormat(const yu::Symbol& format) {
    const std::string text = format.str();
    return !text.empty() && text.size() <= kMaxFormatLength &&
           std::all_of(text.begin(), text.end(), IsLetterOrDigit);
}

// A new empty file in the temporary folder with the format as its extension; empty on failure.
yu::Symbol MakeCaptureFile(const yu::Symbol& format) {
    return yu::Symbol(yu::FileSystem::MkTempFile(nullptr, "Orvek", format.str()));
}

using SaveImageCall =
    std::function<void(const yu::Symbol& path, std::int32_t width, std::int32_t height,
                       const yu::SmartPtr<lmkapp::AsyncEventIf>& completion)>;

template <class View>
SaveImageCall SaveImageOf(View* view) {
    const yu::SmartPtr<View> held(view);
    return [held](const yu::Symbol& path, std::int32_t width, std::int32_t height,
                  const yu::SmartPtr<lmkapp::AsyncEventIf>& completion) {
        held->SaveImage(path, width, height, 0, completion);
    };
}

// How the view saves an image: as a shape view, else as a drawing view, else as an image view;
// empty for any other view and for none.
SaveImageCall ImageSaverOf(const yu::SmartPtr<lmkapp::View>& view) {
    if (auto* shape = dynamic_cast<lmkapp::ShapeView*>(view.get())) {
        return SaveImageOf(shape);
    }
    if (auto* drawing = dynamic_cast<lmkapp::DrawingView*>(view.get())) {
        return SaveImageOf(drawing);
    }
    if (auto* image = dynamic_cast<lmkapp::ImageView*>(view.get())) {
        return SaveImageOf(image);
    }
    return SaveImageCall();
}

}  // namespace

// The screen file belongs to the host once reported, so it is not deleted with the manager. A
// capture that cannot start is reported failed at once.
void LmPluginManagerImpl::CaptureScreen(const yu::Symbol& format, long width, long height) {
    const yu::Symbol path =
        m_embeddedControl && IsImageFormat(format) ? MakeCaptureFile(format) : yu::Symbol::EMPTY;
    if (path.length() == 0) {
        if (m_actions != nullptr) {
            m_actions->OnSaveScreenShot(false, yu::Symbol::EMPTY);
        }
        return;
    }
    m_embeddedControl->CaptureScreen(
        format, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), path,
        StartCompletion(std::make_unique<SaveScreenShotEvent>(Owner(), path)));
}

// The view's file is uploaded by the host and deleted with the manager; the upload report that
// names the request settles the capture. A capture that cannot start is reported failed at once.
void LmPluginManagerImpl::CaptureView(const yu::Symbol& format, long width, long height,
                                      const yu::Symbol& uploadUrl, unsigned int requestId) {
    const SaveImageCall save =
        IsImageFormat(format) && m_world ? ImageSaverOf(m_world->GetActiveView()) : SaveImageCall();
    const yu::Symbol path = save ? MakeCaptureFile(format) : yu::Symbol::EMPTY;
    if (path.length() == 0) {
        if (m_actions != nullptr) {
            m_actions->OnCaptureView(yu::Symbol("fail"), requestId);
        }
        return;
    }
    m_tempFiles.push_back(path);
    yu::FileSystem::RemoveAtExit(path.str());
    const yu::Symbol requestName("CaptureView" + std::to_string(requestId));
    const auto completion = StartCompletion(std::make_unique<CaptureImageEvent>(
        Owner(), uploadUrl, path, requestId, requestName, m_failedCaptures));
    m_pendingCaptures.emplace(requestName, requestId);
    save(path, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), completion);
}

bool LmPluginManagerImpl::CancelPendingDownloads() {
    const auto scene = GetShapeScene();
    if (!scene) {
        return false;
    }
    scene->RemoveUnloadedShapeInstances();
    return true;
}

// The capture is forgotten before the report, so a report that comes again goes to the viewer.
bool LmPluginManagerImpl::SettleCapture(const yu::Symbol& transferId, const char* status) {
    const auto capture = m_pendingCaptures.find(transferId);
    if (capture == m_pendingCaptures.end()) {
        return false;
    }
    const std::uint32_t requestId = capture->second;
    m_pendingCaptures.erase(capture);
    m_failedCaptures->erase(transferId);
    if (m_actions != nullptr) {
        m_actions->OnCaptureView(yu::Symbol(status), requestId);
    }
    return true;
}

// A view capture the viewer has not saved yet, or one whose upload the host has still to report,
// will not be settled once the viewer is gone; one that failed in the viewer was reported then.
void LmPluginManagerImpl::FailPendingCaptures() {
    if (m_actions == nullptr) {
        return;
    }
    for (const auto& completion :
         std::vector<yu::SmartPtr<PluginAsyncEventIfImpl>>(m_completions)) {
        completion->EndForLostViewer(*m_actions);
    }
    std::map<yu::Symbol, std::uint32_t> captures;
    captures.swap(m_pendingCaptures);
    for (const auto& capture : captures) {
        if (m_failedCaptures->count(capture.first) == 0) {
            m_actions->OnCaptureView(yu::Symbol("fail"), capture.second);
        }
    }
    m_failedCaptures->clear();
}

LmProtocolHandlerEvents* LmPluginManagerImpl::ViewerTransfers() const {
    return m_stopped ? nullptr : m_protocolHandlerEvents.get();
}

void LmPluginManagerImpl::DownloadProgress(const yu::Symbol& transferId, unsigned int progress) {
    if (const auto transfers = ViewerTransfers()) {
        transfers->DownloadProgress(transferId, progress);
    }
}

void LmPluginManagerImpl::FinishedDownload(const yu::Symbol& url, const yu::Symbol& transferId,
                                           const short& status) {
    if (const auto transfers = ViewerTransfers()) {
        transfers->DownloadComplete(url, transferId, status);
    }
}

void LmPluginManagerImpl::FailedDownload(const yu::Symbol& url, const yu::Symbol& transferId,
                                         const short& status) {
    if (const auto transfers = ViewerTransfers()) {
        transfers->DownloadFailed(url, transferId, status);
    }
}

void LmPluginManagerImpl::UploadProgress(const yu::Symbol& transferId, unsigned int progress) {
    if (const auto transfers = ViewerTransfers()) {
        transfers->UploadProgress(transferId, progress);
    }
}

// A view capture is settled also after the shutdown; its status plays no part.
void LmPluginManagerImpl::FinishedUpload(const yu::Symbol& url, const yu::Symbol& transferId,
                                         const short& status) {
    if (SettleCapture(transferId, "ok")) {
        return;
    }
    if (const auto transfers = ViewerTransfers()) {
        transfers->UploadComplete(url, transferId, status);
    }
}

void LmPluginManagerImpl::FailedUpload(const yu::Symbol& url, const yu::Symbol& transferId,
                                       const short& status) {
    if (SettleCapture(transferId, "fail")) {
        return;
    }
    if (const auto transfers = ViewerTransfers()) {
        transfers->UploadFailed(url, transferId, status);
    }
}

}  // namespace lmplugin
