# Refuses to embed a firmware file the RP2040 boot ROM would reject or
# flash only partly.
#
#   cmake -DUF2_FILE=<path> -P cmake/CheckUf2.cmake
#
# The updater copies the embedded UF2 to the instrument's boot drive as is,
# so a damaged file must stop the build, not reach a user. Each block is
# read on its own (file(READ ... OFFSET LIMIT HEX)) rather than slicing one
# huge hex string, which keeps the check well under a second.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED UF2_FILE OR UF2_FILE STREQUAL "")
  message(FATAL_ERROR "CheckUf2: pass the file to check as -DUF2_FILE=<path>")
endif()
if(NOT EXISTS "${UF2_FILE}" OR IS_DIRECTORY "${UF2_FILE}")
  message(FATAL_ERROR "CheckUf2: ${UF2_FILE} does not exist")
endif()

set(_name "${UF2_FILE}")

# Little-endian words as they appear in file(READ ... HEX) output.
set(_magic0_hex    "5546320a") # 0x0A324655
set(_magic1_hex    "57515d9e") # 0x9E5D5157
set(_magic_end_hex "306fb10a") # 0x0AB16F30
set(_family_hex    "56ff8be4") # RP2040, 0xE48BFF56
set(_flash_base 268435456)     # 0x10000000
set(_payload 256)

# Turns 8 hex digits of a little-endian word into a number.
function(_uf2_le32 hex out)
  string(SUBSTRING "${hex}" 0 2 _b0)
  string(SUBSTRING "${hex}" 2 2 _b1)
  string(SUBSTRING "${hex}" 4 2 _b2)
  string(SUBSTRING "${hex}" 6 2 _b3)
  math(EXPR _v "0x${_b3}${_b2}${_b1}${_b0}")
  set(${out} ${_v} PARENT_SCOPE)
endfunction()

function(_uf2_fail msg)
  message(FATAL_ERROR "CheckUf2: ${_name}: ${msg}")
endfunction()

file(SIZE "${UF2_FILE}" _size)
if(_size EQUAL 0)
  _uf2_fail("file is empty")
endif()
math(EXPR _rem "${_size} % 512")
if(NOT _rem EQUAL 0)
  _uf2_fail("size ${_size} is not a multiple of 512 bytes (truncated or padded file?)")
endif()
math(EXPR _nblocks "${_size} / 512")
math(EXPR _last "${_nblocks} - 1")

foreach(_n RANGE 0 ${_last})
  math(EXPR _off "${_n} * 512")
  file(READ "${UF2_FILE}" _blk OFFSET ${_off} LIMIT 512 HEX)

  string(SUBSTRING "${_blk}" 0 8 _h)
  if(NOT _h STREQUAL _magic0_hex)
    _uf2_fail("block ${_n}: first start magic is ${_h} (little-endian hex), expected ${_magic0_hex}")
  endif()
  string(SUBSTRING "${_blk}" 8 8 _h)
  if(NOT _h STREQUAL _magic1_hex)
    _uf2_fail("block ${_n}: second start magic is ${_h} (little-endian hex), expected ${_magic1_hex}")
  endif()
  string(SUBSTRING "${_blk}" 1016 8 _h)
  if(NOT _h STREQUAL _magic_end_hex)
    _uf2_fail("block ${_n}: end magic is ${_h} (little-endian hex), expected ${_magic_end_hex}")
  endif()

  string(SUBSTRING "${_blk}" 16 8 _h)
  _uf2_le32("${_h}" _flags)
  math(EXPR _fam_flag "${_flags} & 0x2000")
  if(_fam_flag EQUAL 0)
    _uf2_fail("block ${_n}: flags ${_h} lack the family-ID bit 0x2000")
  endif()
  # The boot ROM skips blocks marked "not main flash", leaving a hole.
  math(EXPR _not_main "${_flags} & 0x1")
  if(NOT _not_main EQUAL 0)
    _uf2_fail("block ${_n}: flags ${_h} mark the block as not for main flash")
  endif()

  string(SUBSTRING "${_blk}" 56 8 _h)
  if(NOT _h STREQUAL _family_hex)
    _uf2_fail("block ${_n}: family ID ${_h} (little-endian hex) is not RP2040's ${_family_hex}")
  endif()

  string(SUBSTRING "${_blk}" 32 8 _h)
  _uf2_le32("${_h}" _psize)
  if(NOT _psize EQUAL _payload)
    _uf2_fail("block ${_n}: payload size ${_psize}, expected ${_payload}")
  endif()

  string(SUBSTRING "${_blk}" 40 8 _h)
  _uf2_le32("${_h}" _blockno)
  if(NOT _blockno EQUAL _n)
    _uf2_fail("block ${_n}: block number field says ${_blockno}")
  endif()

  string(SUBSTRING "${_blk}" 48 8 _h)
  _uf2_le32("${_h}" _total)
  if(NOT _total EQUAL _nblocks)
    _uf2_fail("block ${_n}: total-blocks field says ${_total}, file has ${_nblocks}")
  endif()

  string(SUBSTRING "${_blk}" 24 8 _h)
  _uf2_le32("${_h}" _addr)
  math(EXPR _want "${_flash_base} + ${_n} * ${_payload}")
  if(NOT _addr EQUAL _want)
    math(EXPR _addr_x "${_addr}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR _want_x "${_want}" OUTPUT_FORMAT HEXADECIMAL)
    _uf2_fail("block ${_n}: target address ${_addr_x}, expected ${_want_x} (image must start at flash base and be contiguous)")
  endif()

  if(_n EQUAL 0)
    string(SUBSTRING "${_blk}" 64 512 _boot2)
  endif()
endforeach()

# The boot ROM only enters boot2 if the CRC over its first 252 bytes
# (MSB-first, polynomial 0x04C11DB7, start 0xFFFFFFFF, no final XOR)
# matches the little-endian word in bytes 252..255.
set(_crc 4294967295)
foreach(_i RANGE 0 251)
  math(EXPR _pos "${_i} * 2")
  string(SUBSTRING "${_boot2}" ${_pos} 2 _byte)
  math(EXPR _crc "${_crc} ^ (0x${_byte} << 24)")
  foreach(_bit RANGE 1 8)
    math(EXPR _crc "((${_crc} << 1) & 0xFFFFFFFF) ^ (0x04C11DB7 * ((${_crc} >> 31) & 1))")
  endforeach()
endforeach()
string(SUBSTRING "${_boot2}" 504 8 _h)
_uf2_le32("${_h}" _stored_crc)
if(NOT _crc EQUAL _stored_crc)
  math(EXPR _crc_x "${_crc}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR _stored_x "${_stored_crc}" OUTPUT_FORMAT HEXADECIMAL)
  _uf2_fail("boot2 CRC stored in block 0 is ${_stored_x}, computed ${_crc_x}: the boot ROM would not start this image")
endif()

math(EXPR _end "${_flash_base} + ${_nblocks} * ${_payload} - 1" OUTPUT_FORMAT HEXADECIMAL)
message(STATUS "CheckUf2: ${_name}: ${_nblocks} blocks, 0x10000000-${_end}, boot2 CRC ok")
