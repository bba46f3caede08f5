/*
 * Reads the TLS settings and accepts them only as a consistent set. Plain range checks come first,
 * then the combinations, and the certificate is loaded last.
 */
#include "ftp/TlsSetup.h"

#include "platform/SettingsKeys.h"

bool LoadTlsSetup(TlsSetup& setup, std::string& error)
{
    // Clears earlier values, so a failure leaves a null context and zeros.
    setup = {};
    const std::string certificate = SettingString("TlsCertificate");
    const std::string key = SettingString("TlsKey");
    const int required = SettingInt("TlsRequired");
    const int implicitPort = SettingInt("TlsImplicitPort");
    if (required < 0 || required > 2) {
        error = "The \"TlsRequired\" setting (" + std::to_string(required) + ") must be 0, 1 or 2.";
        return false;
    }
    if (implicitPort < 0 || implicitPort > 65535) {
        error = "The \"TlsImplicitPort\" setting (" + std::to_string(implicitPort) +
                ") must be 0 or a port from 1 to 65535.";
        return false;
    }
    // Zero is exempt, as it means no implicit port; otherwise two listeners would claim the same
    // port.
    if (implicitPort != 0 && implicitPort == SettingInt("Port")) {
        error = "The \"TlsImplicitPort\" setting must differ from \"Port\".";
        return false;
    }
    // No certificate and no key is valid as long as nothing else asks for TLS. With TlsRequired 1
    // and an implicit port both set, the error names TlsRequired.
    if (certificate.empty() && key.empty()) {
        if (required != 0 || implicitPort != 0) {
            error = std::string("The \"") + (required != 0 ? "TlsRequired" : "TlsImplicitPort") +
                    "\" setting needs \"TlsCertificate\" and \"TlsKey\".";
            return false;
        }
        return true;
    }
    if (certificate.empty() || key.empty()) {
        error = std::string("The \"") + (certificate.empty() ? "TlsCertificate" : "TlsKey") +
                "\" setting is empty: TLS needs both \"TlsCertificate\" and \"TlsKey\".";
        return false;
    }
    setup.context = CTlsContext::Load(certificate, key, error);
    if (!setup.context)
        return false;
    // Stored only once the context exists, so nonzero values here imply a usable context.
    setup.required = required;
    setup.implicitPort = static_cast<unsigned>(implicitPort);
    return true;
}
