// The namespace URIs of the OpenDocument elements and attributes the reader looks at
// (OpenDocument v1.2 part 1, 3.2 and the namespaces LibreOffice adds).
#pragma once

namespace sw::ods::detail {

inline constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr const char* kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr const char* kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr const char* kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
// Number styles (OpenDocument v1.2 part 1, 16.27): the "number" prefix.
inline constexpr const char* kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
inline constexpr const char* kDrawNs = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr const char* kConfigNs = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";
inline constexpr const char* kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
// LibreOffice's extension namespace: calcext:value-type="error" marks an error result.
inline constexpr const char* kCalcExtNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
// LibreOffice's office extensions: number style attributes that OpenDocument 1.3 adopted in
// the number namespace (loext:min-decimal-places) or has not (loext:max-numerator-digits).
inline constexpr const char* kLoExtNs =
    "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0";

} // namespace sw::ods::detail
