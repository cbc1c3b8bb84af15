#!/bin/sh
set -e
/bin/mkdir -p '/Applications/Korvane'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/mkdir -p '/Users/o'\''neil $(x)/Library/Korvane/FirmwareCache'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/mkdir -p '/Users/o'\''neil $(x)/Library/LaunchAgents'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/cp -p '/Volumes/Tarvik Setup 2/Calvet.app/Contents/Resources/Payload/com.korvane.dovrel.plist' '/Users/o'\''neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist'
/bin/cp -p -R '/Volumes/Tarvik Setup 2/Calvet.app/Contents/Resources/Payload/Dovrel.app' '/Applications/Korvane/Dovrel.app'
/bin/cp -p -R '/Volumes/Tarvik Setup 2/Calvet.app/Contents/Resources/Payload/Tarvik.app' '/Applications/Korvane/Tarvik.app'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/cp -p -R '/Volumes/Tarvik Setup 2/Calvet.app/Contents/Resources/Payload/KorvaneKL4_2.05.0000.bcd' '/Users/o'\''neil $(x)/Library/Korvane/FirmwareCache/KorvaneKL4_2.05.0000.bcd'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/cp -p -R '/Volumes/Tarvik Setup 2/Calvet.app/Contents/Resources/Payload/KorvaneKL4_2.05.0001.bcd' '/Users/o'\''neil $(x)/Library/Korvane/FirmwareCache/KorvaneKL4_2.05.0001.bcd'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/launchctl load '/Users/o'\''neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /usr/bin/open -a '/Applications/Korvane/Tarvik.app'
