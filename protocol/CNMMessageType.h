#pragma once

namespace CNM
{

/** The type numbers of the message catalogue: bits 0-11 of a message's type word, named after
    the message classes. The values are the wire's and never change. */
namespace MsgType
{
enum Type : int
{
    Discovery = 1,
    QueryDescription = 2,
    DescriptionReply = 3,
    DescriptionChanged = 4,
    ParamChange = 5,
    ParamUpdate = 6,
    ReclaimParamValues = 7,
    QueryResource = 8,
    ResourceReply = 9,
    QueryAuthID = 10,
    AuthIDReply = 11,
    QueryControlAccess = 12,
    ControlAccessReply = 13,
    QueryFileInfo = 14,
    FileInfoReply = 15,
    QueryFileChunk = 16,
    FileChunkReply = 17,
    FirmwareUpdate = 18,
    Reset = 19,
    FileUploadRequest = 20,
    QueryVersionInfo = 21,
    VersionInfoReply = 22,
    QueryGeneralPurposeString = 23,
    GeneralPurposeString = 24,
    GeneralPurposeStringReply = 25,
    QueryIndexedGeneralPurposeString = 26,
    IndexedGeneralPurposeString = 27,
    IndexedGeneralPurposeStringReply = 28,
    Test = 1008,
    BaseApplicationExtension = 1024
};
}

} // namespace CNM
