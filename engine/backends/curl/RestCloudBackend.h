#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/CloudBackend.h"

namespace spy {

/// The cloud backend over HTTPS (see docs/cloud-protocol.md): a read of `path` is a GET of
/// "<databaseUrl>/<path>.json" through the world's HTTP client, its JSON body the snapshot's
/// value. The dependency check runs on a worker thread and verifies what that needs: TLS in
/// the HTTP library, a readable certificate bundle and an absolute https database address. In
/// the browser (no threads; the browser does TLS with its own trust) it checks the address on
/// the main thread, in the frame after the one that asked.
class RestCloudBackend : public CloudBackend {
public:
    /// `caBundle`: the PEM file the HTTP client trusts; empty for the system's.
    explicit RestCloudBackend(std::string caBundle = {});
    /// Waits for running dependency checks.
    ~RestCloudBackend() override;

    std::shared_ptr<DependencyCheck> CheckAndFixDependencies() override;
#ifdef __EMSCRIPTEN__
    void BeginFrame() override;
#endif

    /// The preconditions, checked in order; the first that fails names the status.
    static DependencyStatus Verify(const std::string& caBundle, const std::string& databaseUrl);
    /// The address of a location: the database address without a trailing '/', then "/<path>.json".
    static std::string LocationUrl(const std::string& databaseUrl, const std::string& path);

protected:
    void StartRead(const CloudApp& app, const std::string& path, std::shared_ptr<ReadTask> task) override;

private:
    std::string m_caBundle;
#ifdef __EMSCRIPTEN__
    struct PendingCheck {
        std::shared_ptr<DependencyCheck> check;
        std::string databaseUrl;
    };
    std::vector<PendingCheck> m_pendingChecks;
#else
    std::mutex m_mutex;
    std::vector<std::thread> m_checks;
#endif
};

} // namespace spy
