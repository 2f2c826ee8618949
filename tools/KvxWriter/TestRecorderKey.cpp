#include "KvxWriter/TestRecorderKey.h"

#include "Platform/PlayModule/Format/KvxSigner.h"

namespace KVX_WRITER {

std::shared_ptr<const PLAY_MODULE::CKvxSigner> TestRecorderSigner()
{
    // Same key as keys/test-recorder-private.pem. Test key, not secret.
    static const char pem[] =
        "-----BEGIN PRIVATE KEY-----\n"
        "MC4CAQAwBQYDK2VwBCIEIASfYzg59lhUXkv5nVeh+7r2Y2A3iRf/Q/jtKkipO4Au\n"
        "-----END PRIVATE KEY-----\n";
    static const std::shared_ptr<const PLAY_MODULE::CKvxSigner> signer =
        PLAY_MODULE::CKvxSigner::FromPem(pem);
    return signer;
}

}  // namespace KVX_WRITER
