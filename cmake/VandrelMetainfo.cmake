# Writes the software-centre entry (AppStream metainfo) from its template:
#   cmake -DTEMPLATE=FILE -DOUTPUT=FILE -DAPP_ID=ID [-DSCREENSHOT_URL=URL] -P VandrelMetainfo.cmake
# The screenshot is listed only where the packaging names a public address for
# the project's docs/screenshot.png: a software centre shows what it fetches
# from there, and an address that does not hold it would show nothing.
set(SCREENSHOTS "")
if(SCREENSHOT_URL)
  string(REPLACE "&" "&amp;" url "${SCREENSHOT_URL}")
  string(REPLACE "<" "&lt;" url "${url}")
  string(REPLACE ">" "&gt;" url "${url}")
  set(SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The tetrahedron with its four pictures</caption>
      <image>${url}</image>
    </screenshot>
  </screenshots>
")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
