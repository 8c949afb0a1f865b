// A package signed with minisign (key A, made for these tests only) in both signature forms, and
// the same package signed by another key (B).
#pragma once

namespace veltumo::testing {

inline constexpr const char* kPackage = "veltumo test package\n";

inline constexpr const char* kKeyAFile =
    "untrusted comment: minisign public key 870A8D0F547D76D8\n"
    "RWTYdn1UD40Kh6OuH3ATeoO9yrg4wckFXaDTp91lR5M3oge7anJepq1v\n";
// The deployment form: base64 of the key file.
inline constexpr const char* kKeyASetting =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgODcwQThEMEY1NDdENzZEOApSV1RZZG4xVUQ0MEto"
    "Nk91SDNBVGVvTzl5cmc0d2NrRlhhRFRwOTFsUjVNM29nZTdhbkplcHExdgo=";

// Prehashed ("ED"), the default of current minisign.
inline constexpr const char* kPrehashedSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUTYdn1UD40Khxg9xApnfI2i9LJEaVxmHwdXelRfHEbsd0weHl5WQNg6Bx20FuHFUGg4F1W0Wm1tnQOIha1Cxe9gzVNRrF"
    "HlxQY=\n"
    "trusted comment: release 0.6.15\n"
    "V7fOsSt8PV5PUjF9EnyWOELTjnSyFIEju3IPiQnLgSlua8Dd4kxKfgFeJMFTi3Jpimn3VIPYtVa2MkU0YMxSAQ==\n";

// Legacy ("Ed", minisign -l).
inline constexpr const char* kLegacySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RWTYdn1UD40KhyxLLUYvCt83JtrM+kvvp+QoMN/ijBRQK5ctH/2MYolWo2nUH3RjH5pSBPqu9WJ1k5SSS4dt5GV0rJnI1N"
    "f0pg8=\n"
    "trusted comment: release 0.6.15\n"
    "uP4oBFEERRXarBuJESNpUfoWTKMAsw4YQMg9RWsAPE72JH7xFNHbsYAAD6Ba5dgsjoLCN4iLJW41T9+UEk3sBg==\n";

inline constexpr const char* kKeyBSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUSFwIoFm1WSrx1y5l40qRPupcpKo0ngyDZk1fMcVbng+J2WBfmEy5DeGEFfLAoz434Wg20KdQQs1YrajBxdjeKdx1v9MS"
    "7sSQY=\n"
    "trusted comment: release 0.6.15\n"
    "z5C3x2RFOL0subymtFBPOq/8mCNMl9J2MBCcxJYrF3CnB9Y4cCIfs6a2aB6xof184AZq2WZYDFXEp+OXFsGpBg==\n";

}  // namespace veltumo::testing
