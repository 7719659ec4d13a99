// The command methods that do more than forward to the plug-in manager's operation of the same
// name inside the exception guard.

#include <limits>

#include "host/facade/quarn_manager.h"
#include "yp/tracer.h"

namespace lmlib {

// The host counts sheets from 1, the viewer from 0. A failed query stays -1: it does not read
// as sheet 0. A number at the end of the range stays there instead of wrapping round.
long QuarnManager::GetCurrentSheet() {
    const long sheet = Guarded<long>(
        -1, [](lmplugin::LmPluginManager& manager) { return manager.GetCurrentSheet(); });
    if (sheet < 0) {
        return -1;
    }
    return sheet == std::numeric_limits<long>::max() ? sheet : sheet + 1;
}

void QuarnManager::SetCurrentSheet(long sheet) {
    const long viewerSheet = sheet == std::numeric_limits<long>::min() ? sheet : sheet - 1;
    Guarded([viewerSheet](lmplugin::LmPluginManager& manager) {
        manager.SetCurrentSheet(viewerSheet);
    });
}

// The host always hears how the change went.
void QuarnManager::SetDisplayLanguage(const yu::Symbol& languages, unsigned int requestId) {
    Guarded([&](lmplugin::LmPluginManager& manager) {
        manager.SetDisplayLanguage(languages, requestId, true);
    });
}

// The host's transfer reports reach a viewer that is on its way out no more.
void QuarnManager::DownloadProgress(const yu::Symbol& transferId, unsigned int progress) {
    if (!m_terminating) {
        Guarded([&](lmplugin::LmPluginManager& manager) {
            manager.DownloadProgress(transferId, progress);
        });
    }
}

void QuarnManager::FinishedDownload(const yu::Symbol& url, const yu::Symbol& transferId,
                                    const short& status) {
    Tracer()(yp::TraceType::Info) << "***FinishedDownload";
    if (!m_terminating) {
        Guarded([&](lmplugin::LmPluginManager& manager) {
            manager.FinishedDownload(url, transferId, status);
        });
    }
}

void QuarnManager::FailedDownload(const yu::Symbol& url, const yu::Symbol& transferId,
                                  const short& status) {
    if (!m_terminating) {
        Guarded([&](lmplugin::LmPluginManager& manager) {
            manager.FailedDownload(url, transferId, status);
        });
    }
}

void QuarnManager::UploadProgress(const yu::Symbol& transferId, unsigned int progress) {
    if (!m_terminating) {
        Guarded([&](lmplugin::LmPluginManager& manager) {
            manager.UploadProgress(transferId, progress);
        });
    }
}

void QuarnManager::FinishedUpload(const yu::Symbol& url, const yu::Symbol& transferId,
                                  const short& status) {
    if (!m_terminating) {
        Guarded([&](lmplugin::LmPluginManager& manager) {
            manager.FinishedUpload(url, transferId, status);
        });
    }
}

void QuarnManager::FailedUpload(const yu::Symbol& url, const yu::Symbol& transferId,
                                const short& status) {
    if (!m_terminating) {
        Guarded([&](lmplugin::LmPluginManager& manager) {
            manager.FailedUpload(url, transferId, status);
        });
    }
}

}  // namespace lmlib
