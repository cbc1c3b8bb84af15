# The payload's small files: the tool's version and one dummy firmware image per device model (the installer
# only copies images, it never reads them). Run as: cmake -DPAYLOAD=<folder> -DVERSION=<text> -P <this file>
foreach(model KL4 KN5P KN5PW KT6)
    file(WRITE "${PAYLOAD}/Korvane${model}_0.00.0000.bcd" "Dummy firmware image of ${model}\n")
endforeach()
file(WRITE "${PAYLOAD}/Tarvik.version" "${VERSION}\n")
