# The CRC-32 of the one accepted cartridge image, as given in TDB_ROM_CRC: empty (the build then
# accepts no image) or one to eight hexadecimal digits, with or without "0x". Leaves the digits
# in TDB_ROM_CRC_HEX; anything else stops the configuration, since a longer value would be cut
# to 32 bits and accept another image.
if(TDB_ROM_CRC STREQUAL "")
  message(WARNING "TDB_ROM_CRC is not set: this build will accept no cartridge image. "
                  "Configure with -DTDB_ROM_CRC=<crc32 of your image>.")
  set(TDB_ROM_CRC_HEX "")
else()
  string(REGEX REPLACE "^0x" "" TDB_ROM_CRC_HEX "${TDB_ROM_CRC}")
  string(LENGTH "${TDB_ROM_CRC_HEX}" digits)
  if(NOT TDB_ROM_CRC_HEX MATCHES "^[0-9a-fA-F]+$" OR digits GREATER 8)
    message(FATAL_ERROR "TDB_ROM_CRC must be a CRC-32, one to eight hexadecimal digits (tools/rom-crc.sh prints "
                        "it), got '${TDB_ROM_CRC}'")
  endif()
endif()
