# Addresses the launcher shows and fetches from. Shared by the status bar, the MOTD trailer and
# the version check; tests point the version host at a loopback server.
set(TARNWICK_WEBSITE "http://tarnwick.example.org" CACHE STRING "Product web site shown to the operator")
set(TARNWICK_VERSION_HOST "tarnwick.example.org" CACHE STRING "Host (and optional :port) serving the version file")
set(TARNWICK_VERSION_PATH "/cstw/TWVersion.txt" CACHE STRING "Path of the published version file")
set(TARNWICK_SERVERDOC_URL "http://serverdoc.example.org" CACHE STRING "Where ServerDoc can be downloaded")
