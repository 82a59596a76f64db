# Refuses the publisher's settings that the program or the readme cannot hold. Included by
# res/CMakeLists.txt, which has the settings in its cache; the tests run it alone on settings of
# their own: cmake -DKALVOR_PUBLISHER_URL=... (every setting) -P CheckPublisherSettings.cmake

# The readme's widest line, in columns (Notepad does not wrap by default).
set(readme_columns 70)
# The publisher line's place in the dialog (70 dialog units) holds "2019 " and a domain of
# domain_room characters, measured in the tests' font at 96, 144 and 192 dots per inch; letters as
# wide as m and w take more room. The layout test measures the line that is built.
set(domain_room 15)

# The address and the domain end up inside C and resource-script strings: refuse what could break
# out of them.
if(NOT KALVOR_PUBLISHER_URL MATCHES "^https://[A-Za-z0-9.-]+(/[A-Za-z0-9._~/?#&=%+-]*)?$")
  message(FATAL_ERROR "KALVOR_PUBLISHER_URL must be a plain https:// address, not '${KALVOR_PUBLISHER_URL}'")
endif()
# The readme gives the address on a line of its own, and an address never breaks.
string(LENGTH "${KALVOR_PUBLISHER_URL}" url_length)
if(url_length GREATER readme_columns)
  message(FATAL_ERROR "KALVOR_PUBLISHER_URL '${KALVOR_PUBLISHER_URL}' has ${url_length} characters, more than "
                      "the readme's lines hold (${readme_columns}), and an address cannot be broken over two: "
                      "choose a shorter address")
endif()
if(NOT KALVOR_PUBLISHER_DOMAIN MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "KALVOR_PUBLISHER_DOMAIN must be a plain domain name, not '${KALVOR_PUBLISHER_DOMAIN}'")
endif()
# A longer domain would be cut off on the screen.
string(LENGTH "${KALVOR_PUBLISHER_DOMAIN}" domain_length)
if(domain_length GREATER domain_room)
  message(FATAL_ERROR "KALVOR_PUBLISHER_DOMAIN '${KALVOR_PUBLISHER_DOMAIN}' has ${domain_length} characters, "
                      "more than the dialog's publisher line can show after '2019 ' (${domain_room} at most, "
                      "fewer of letters as wide as m and w): choose a shorter domain")
endif()
foreach(name KALVOR_COMPANY_NAME KALVOR_LEGAL_COPYRIGHT)
  if(${name} MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${name} may hold neither quotes nor backslashes")
  endif()
endforeach()
foreach(name KALVOR_TERMS KALVOR_DISCLAIMER KALVOR_CONTACT)
  if(NOT ${name} MATCHES "[^ \t]")
    message(FATAL_ERROR "${name} must not be empty: the release's readme shows it under its own heading")
  endif()
endforeach()
