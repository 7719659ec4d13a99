#include "host/api/callbacks.h"
#include "host/facade/quarn_manager.h"
#include "yp/environment.h"

namespace lmlib {

// A transfer request: the 2D control's download, or a data download (its second text set), or a
// plain file download. Exactly one callback per request.
void QuarnManager::DownloadFile(const yu::Symbol& url, const yu::Symbol& data,
                                const yu::Symbol& path, const yu::Symbol& name) {
    if (m_zedaViewControl) {
        host::callbacks::ZedaDownloadFile(m_hostCookie, url.safe_c_str(), path.safe_c_str(),
                                          name.safe_c_str());
    } else if (data.length() != 0) {
        host::callbacks::DownloadFile2(m_hostCookie, url.safe_c_str(), path.safe_c_str(),
                                       data.safe_c_str(), name.safe_c_str());
    } else {
        host::callbacks::DownloadFile(m_hostCookie, url.safe_c_str(), path.safe_c_str(),
                                      name.safe_c_str());
    }
}

// The full structure reaches the host as a begin, its instances and an end, through the
// control's own instance reports. With QUARN_JSON_STRUCTURE set, only a structure of one
// instance is passed on, without its third text. The later lists may be shorter than the
// first: a missing entry is the empty text.
void QuarnManager::OnAllInstances(const std::vector<yu::Symbol>& ids,
                                  const std::vector<yu::Symbol>& names,
                                  const std::vector<yu::Symbol>& details) {
    const auto entry = [](const std::vector<yu::Symbol>& list, std::size_t i) {
        return i < list.size() ? list[i] : yu::Symbol::EMPTY;
    };
    OnBeginInstance();
    if (!yp::Environment::Get("QUARN_JSON_STRUCTURE").empty()) {
        if (ids.size() == 1 && names.size() == 1) {
            OnInstance(ids[0], names[0], yu::Symbol::EMPTY);
        }
    } else {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            OnInstance(ids[i], entry(names, i), entry(details, i));
        }
    }
    OnEndInstance();
}

}  // namespace lmlib
