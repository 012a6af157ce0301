/*
 * Writes the skinning, surface, texture, buffer, draw and compute calls of the threaded device
 * into its command stream. Each method starts a command with Command, or with Name, which takes
 * the identifier itself, then appends the fields in a fixed order and any bulk data after them.
 * The fields carry no tags, so the worker has to take them in the same order, width and alignment;
 * a change here needs the matching change there. Proxies, surfaces and program records travel as
 * addresses and have to stay alive until the worker has read the command. Where Publish is called
 * it comes last, after the whole command is written.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"

// --- Skinning ------------------------------------------------------------------------

void GfxCommandWriter::CreateGPUSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy)
{
    Command(kGfxCmd_CreateGPUSkinPoseBuffer);
    Ptr(proxy);
    Publish();
}

// Only the proxy's address travels, and the command may still be unread when this returns, so the
// caller can't free the proxy on the strength of this call alone.
void GfxCommandWriter::DeleteGPUSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy)
{
    Command(kGfxCmd_DeleteGPUSkinPoseBuffer);
    Ptr(proxy);
    Publish();
}

// The bone count goes ahead of the matrices because it is what tells the reader how much data
// follows: 30 bones give the number 30 and then 30 * sizeof(Matrix4x4f) bytes.
void GfxCommandWriter::UpdateSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy, const Matrix4x4f* boneMatrices,
                                            int32_t boneCount)
{
    // A negative count would become a huge unsigned value in both the count field and the byte
    // size. It is written as an empty pose instead: -1 gives 0 bones and 0 bytes.
    if (boneCount < 0)
        boneCount = 0;
    Command(kGfxCmd_UpdateSkinPoseBuffer);
    Ptr(proxy);
    U32(uint32_t(boneCount));
    // The last argument is the by-pointer choice that the texture uploads also pass; false means
    // the matrices are not handed over as a bare address.
    BufferData(boneMatrices, size_t(boneCount) * sizeof(Matrix4x4f), false);
    Publish();
}

void GfxCommandWriter::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences,
                                 GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, uint32_t vertexCount,
                                 uint32_t bonesPerVertex, uint32_t channelMask, bool lastThisFrame)
{
    Command(kGfxCmd_SkinOnGPU);
    // Value initialisation zeroes the members that are not assigned below, so no stale stack
    // content ends up in the stream.
    GfxCmdSkinRecord record{};
    record.source = GfxCmdStreamSource{GfxCmdPointerBits(source.buffer), source.stride, 0};
    record.influences = GfxCmdPointerBits(influences);
    record.poseBuffer = GfxCmdPointerBits(poseBuffer);
    record.destination = GfxCmdPointerBits(destination);
    record.vertexCount = vertexCount;
    record.bonesPerVertex = bonesPerVertex;
    record.channelMask = channelMask;
    record.lastThisFrame = lastThisFrame ? 1 : 0;
    Rec8(record);
    Publish();
}

// --- Render surfaces -------------------------------------------------------------------

void GfxCommandWriter::AllocRenderSurface(ClientRenderSurface* surface, bool isColor)
{
    // The client record already exists and is only pointed to here.
    // GfxDeviceClient::AllocRenderSurface hands the same record to its caller at once, before the
    // real surface has been attached to it.
    Command(kGfxCmd_AllocRenderSurface);
    Ptr(surface);
    Byte32(isColor ? 1 : 0);
}

void GfxCommandWriter::CreateColorRenderSurfacePlatform(ClientRenderSurface* surface, int32_t format)
{
    Command(kGfxCmd_CreateColorRenderSurfacePlatform);
    Ptr(surface);
    I32(format);
}

void GfxCommandWriter::CreateDepthRenderSurfacePlatform(ClientRenderSurface* surface, int32_t depthFormat)
{
    Command(kGfxCmd_CreateDepthRenderSurfacePlatform);
    Ptr(surface);
    I32(depthFormat);
}

void GfxCommandWriter::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Command(kGfxCmd_DestroyRenderSurfacePlatform);
    Ptr(surface);
}

// Gives the record up for good. After this command the client must not touch the pointer, since
// the freeing happens on the worker's side.
void GfxCommandWriter::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    Command(kGfxCmd_DeallocRenderSurface);
    Ptr(surface);
}

// The destination is written first here, while ResolveColorSurface writes its source first. Both
// fields are plain addresses, so reading them in the wrong order would raise no error.
void GfxCommandWriter::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    Command(kGfxCmd_CopyRenderSurfaceDesc);
    Ptr(destination);
    Ptr(source);
}

void GfxCommandWriter::DiscardContents(RenderSurfaceBase* surface)
{
    Command(kGfxCmd_DiscardContents);
    Ptr(surface);
}

void GfxCommandWriter::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    Command(kGfxCmd_SetRenderTargets);
    GfxCmdRenderTargetsRecord record{};
    // Copies every slot, whatever colorCount says. Slots at or past the count carry whatever the
    // setup held, so it is colorCount that tells which entries count.
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        record.color[i] = GfxCmdPointerBits(setup.color[i].object);
    record.depth = GfxCmdPointerBits(setup.depth.object);
    record.colorCount = setup.colorCount;
    record.mipLevel = setup.mipLevel;
    record.cubemapFace = setup.cubemapFace;
    record.flags = setup.flags;
    record.colorLoadAction = setup.colorLoadAction;
    record.depthLoadAction = setup.depthLoadAction;
    Rec8(record);
    Publish();
}

void GfxCommandWriter::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    Command(kGfxCmd_ResolveColorSurface);
    Ptr(source);
    Ptr(destination);
}

// Both addresses go in as one GfxCmdTwoPointers record rather than as two Ptr fields, so the
// reader has to take them as that record too.
void GfxCommandWriter::ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Command(kGfxCmd_ResolveDepthIntoTexture);
    Rec8(GfxCmdTwoPointers{GfxCmdPointerBits(color), GfxCmdPointerBits(depth)});
}

void GfxCommandWriter::PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value)
{
    Command(kGfxCmd_PrepareRenderSurface);
    // The signed values are stored as their unsigned bit patterns: -1 travels as 4294967295, and a
    // cast back to int32_t gives -1 again.
    Rec8(GfxCmdSurfaceOptionRecord{GfxCmdPointerBits(surface), uint32_t(hint), uint32_t(value)});
}

void GfxCommandWriter::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x,
                                             int32_t y, int32_t width, int32_t height)
{
    Command(kGfxCmd_GrabIntoRenderTexture);
    Rec8(GfxCmdGrabRecord{GfxCmdPointerBits(color), GfxCmdPointerBits(depth), x, y, width, height});
    Publish();
}

void GfxCommandWriter::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // There is no Command call here because Name receives the identifier together with the object
    // and the text. Adding one would put a second identifier in the stream.
    Name(kGfxCmd_SetRenderSurfaceName, surface, name);
}

void GfxCommandWriter::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Command(kGfxCmd_SetBackBufferColorDepthSurface);
    Ptr(color);
    Ptr(depth);
    Publish();
}

// --- Textures ----------------------------------------------------------------------------

void GfxCommandWriter::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    Command(kGfxCmd_RegisterNativeTexture);
    // The native handle is widened to 64 bits, so this field has one size whatever the pointer
    // size of the platform.
    Rec8(GfxCmdNativeTextureRecord{uint32_t(texture), 0, uint64_t(nativeTexture), uint32_t(dimension), 0, {0, 0, 0}});
    Publish();
}

void GfxCommandWriter::UnregisterNativeTexture(TextureID texture)
{
    Command(kGfxCmd_UnregisterNativeTexture);
    I32(texture);
    Publish();
}

void GfxCommandWriter::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                       size_t dataSize, int32_t width, int32_t height, int32_t format,
                                       int32_t mipCount, uint32_t uploadFlags, int32_t textureKind,
                                       int32_t colorSpace, bool byPointer)
{
    // byPointer alone decides the flag bit, which is forced on or off here, so the flags in the
    // record can't disagree with the way BufferData is told to pass the data. If the caller's
    // flags have the bit set but byPointer is false, the bit is removed. When the data does go by
    // pointer, the caller's memory has to remain valid until the worker has used it.
    uploadFlags = byPointer ? (uploadFlags | kGfxUploadDataByPointer) : (uploadFlags & ~kGfxUploadDataByPointer);
    Command(kGfxCmd_UploadTexture2D);
    Rec(GfxCmdUpload2DRecord{uint32_t(texture), uint32_t(dimension), uint32_t(dataSize), uint32_t(width),
                             uint32_t(height), uint32_t(format), uint32_t(mipCount), uploadFlags,
                             uint32_t(textureKind), uint32_t(colorSpace)});
    BufferData(data, uint32_t(dataSize), byPointer);
}

void GfxCommandWriter::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                              int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height,
                                              int32_t format, int32_t colorSpace)
{
    Command(kGfxCmd_UploadTextureSubData2D);
    // Unlike the full uploads, this record has no flags member and there is no by-pointer form, so
    // BufferData below is given a constant false.
    Rec(GfxCmdUploadSubRecord{uint32_t(texture), uint32_t(dataSize), uint32_t(mipLevel), uint32_t(x), uint32_t(y),
                              uint32_t(width), uint32_t(height), uint32_t(format), uint32_t(colorSpace)});
    BufferData(data, uint32_t(dataSize), false);
}

void GfxCommandWriter::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                         int32_t faceDataSize, int32_t size, int32_t format, int32_t mipCount,
                                         uint32_t uploadFlags, int32_t colorSpace, bool byPointer)
{
    uploadFlags = byPointer ? (uploadFlags | kGfxUploadDataByPointer) : (uploadFlags & ~kGfxUploadDataByPointer);
    Command(kGfxCmd_UploadTextureCube);
    // Both the total size and the size of one face travel. The total is the length passed to
    // BufferData; the face size is there for the reader to step from face to face.
    Rec(GfxCmdUploadCubeRecord{uint32_t(texture), uint32_t(dataSize), uint32_t(faceDataSize), uint32_t(size),
                               uint32_t(format), uint32_t(mipCount), uploadFlags, uint32_t(colorSpace)});
    BufferData(data, uint32_t(dataSize), byPointer);
}

void GfxCommandWriter::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width,
                                       int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                       uint32_t uploadFlags, bool byPointer)
{
    // Same rule as in UploadTexture2D: the bit follows byPointer, not the caller's flags. The
    // record has no colour space member, in contrast to the 2D and cube uploads.
    uploadFlags = byPointer ? (uploadFlags | kGfxUploadDataByPointer) : (uploadFlags & ~kGfxUploadDataByPointer);
    Command(kGfxCmd_UploadTexture3D);
    Rec(GfxCmdUpload3DRecord{uint32_t(texture), uint32_t(dataSize), uint32_t(width), uint32_t(height),
                             uint32_t(depth), uint32_t(format), uint32_t(mipCount), uploadFlags});
    BufferData(data, uint32_t(dataSize), byPointer);
}

void GfxCommandWriter::DeleteTexture(TextureID texture)
{
    Command(kGfxCmd_DeleteTexture);
    I32(texture);
}

void GfxCommandWriter::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                           int32_t mipCount, int32_t colorSpace, SparseTextureInfo* result)
{
    Command(kGfxCmd_CreateSparseTexture);
    // The address of the caller's SparseTextureInfo goes in, not a copy of it, so that object has
    // to outlive the command.
    Rec8(GfxCmdSparseTextureRecord{uint32_t(texture), uint32_t(width), uint32_t(height), uint32_t(format),
                                   uint32_t(mipCount), uint32_t(colorSpace), GfxCmdPointerBits(result)});
    Publish();
}

void GfxCommandWriter::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                               const uint8_t* data, int32_t dataSize, int32_t dataPitch)
{
    // Null data, or a size of zero or less, is recorded as size 0, and then nothing follows the
    // record. The reader has to test the size field before it takes any data, or it would consume
    // the start of the next command.
    const uint32_t size = data != nullptr && dataSize > 0 ? uint32_t(dataSize) : 0;
    Command(kGfxCmd_UploadSparseTextureTile);
    Rec(GfxCmdSparseTileRecord{uint32_t(texture), uint32_t(tileX), uint32_t(tileY), uint32_t(mipLevel), size,
                               uint32_t(dataPitch)});
    if (size != 0)
        BufferData(data, size, false);
}

void GfxCommandWriter::SetTextureName(TextureID texture, const char* name)
{
    const uint32_t length = NameFieldLength(name);
    Command(kGfxCmd_SetTextureName);
    // Texture and name length share one 64-bit field, with the texture in the low half. Texture 5
    // with a length of 6 gives 0x0000000600000005. The cast through uint32_t keeps a negative
    // identifier from sign-extending into the length. The same length is passed to NameBytes, so
    // field and bytes agree.
    Q64(uint64_t(uint32_t(texture)) | uint64_t(length) << 32);
    NameBytes(name, length);
}

// --- Buffers and draws -------------------------------------------------------------------

void GfxCommandWriter::CreateIndexBuffer(GfxBuffer* proxy)
{
    Command(kGfxCmd_CreateIndexBuffer);
    Ptr(proxy);
    Publish();
}

void GfxCommandWriter::CreateVertexBuffer(GfxBuffer* proxy)
{
    Command(kGfxCmd_CreateVertexBuffer);
    Ptr(proxy);
    Publish();
}

void GfxCommandWriter::DeleteBuffer(GfxBuffer* proxy)
{
    Command(kGfxCmd_DeleteBuffer);
    Ptr(proxy);
    Publish();
}

void GfxCommandWriter::UpdateBuffer(GfxBuffer* proxy, int32_t usage, int32_t mode, size_t size, const void* data,
                                    uint32_t flags)
{
    // The requested size is recorded even without data: a null pointer with size 1024 writes size
    // 1024, a data mark of 0 and no bytes. The mark, not the size, tells the reader whether data
    // follows.
    const bool hasData = data != nullptr && size != 0;
    Command(kGfxCmd_UpdateBuffer);
    Rec8(GfxCmdUpdateBufferRecord{GfxCmdPointerBits(proxy), usage, mode, uint64_t(size), flags, hasData ? 1u : 0u});
    // Bit 0 of flags selects the by-pointer form. The flags are in the record as well, so the
    // reader can see which form was used.
    if (hasData)
        BufferData(data, size, (flags & 1u) != 0);
}

void GfxCommandWriter::EndBufferWrite(GfxBuffer* proxy, uint64_t offset, uint64_t size, const void* staging)
{
    Command(kGfxCmd_EndBufferWrite);
    Rec8(GfxCmdBufferWriteRecord{GfxCmdPointerBits(proxy), offset, size});
    // The bytes are taken from the start of staging, not from staging plus offset. The offset only
    // travels in the record, for the destination.
    BufferData(staging, size_t(size), false);
}

void GfxCommandWriter::SetBufferName(GfxBuffer* proxy, const char* name)
{
    Name(kGfxCmd_SetBufferName, proxy, name);
}

void GfxCommandWriter::GetVertexDeclaration(ThreadedVertexDeclaration* proxy, const ChannelLayoutKey& layout)
{
    Command(kGfxCmd_GetVertexDeclaration);
    Ptr(proxy);
    // The layout key is written in full behind the proxy's address, so only the proxy has to live
    // on after the call.
    Rec(layout);
    Publish();
}

void GfxCommandWriter::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                   const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                   const VertexChannelBindings& bindings)
{
    // A negative count or a null array is treated as no entries. The corrected counts go into the
    // record, so they match the entries written behind it.
    if (streamCount < 0 || streams == nullptr)
        streamCount = 0;
    if (rangeCount < 0 || ranges == nullptr)
        rangeCount = 0;
    Command(kGfxCmd_DrawBuffers);
    // The command is this record, then the stream entries, then the ranges. With 2 streams and 3
    // ranges the reader takes two GfxCmdStreamSource entries and then three DrawBuffersRange
    // entries, guided only by the two counts.
    Rec8(GfxCmdDrawBuffersRecord{GfxCmdPointerBits(indexBuffer), uint32_t(streamCount), uint32_t(rangeCount),
                                 GfxCmdPointerBits(declaration), bindings, 0});
    // The entries are converted in place in the reserved space, which avoids a temporary array.
    // The fill is skipped when Reserve gives back null.
    if (GfxCmdStreamSource* out = static_cast<GfxCmdStreamSource*>(
            Reserve(uint32_t(streamCount) * uint32_t(sizeof(GfxCmdStreamSource)), 8)))
    {
        for (int32_t i = 0; i < streamCount; ++i)
            out[i] = GfxCmdStreamSource{GfxCmdPointerBits(streams[i].buffer), streams[i].stride, 0};
    }
    Rec(ranges, uint32_t(rangeCount) * uint32_t(sizeof(DrawBuffersRange)));
    Publish();
}

void GfxCommandWriter::DynamicVBOChunkRelease(const GfxCmdDynamicVBOChunkRecord& record, const void* vertices,
                                              const uint16_t* indices)
{
    Command(kGfxCmd_DynamicVBOChunkRelease);
    Rec8(record);
    // The byte counts are derived, not stored: 100 vertices with a stride of 32 give 3200 bytes,
    // and 150 indices of 2 bytes give 300. The vertex block is written in every case, the index
    // block only for a nonzero index count, so the reader has to apply the same test.
    Streamed(vertices, uint32_t(uint64_t(record.vertexCount) * record.stride));
    if (record.indexCount != 0)
        Streamed(indices, record.indexCount * 2u);
    Publish();
}

void GfxCommandWriter::DynamicVBOChunkDraw(const GfxCmdDynamicVBODrawRecord& record)
{
    Command(kGfxCmd_DynamicVBOChunkDraw);
    Rec8(record);
    Publish();
}

void GfxCommandWriter::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    Command(kGfxCmd_DrawNullGeometry);
    U32(uint32_t(topology));
    I32(vertexCount);
    I32(instanceCount);
}

void GfxCommandWriter::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer,
                                                uint32_t byteOffset)
{
    Command(kGfxCmd_DrawNullGeometryIndirect);
    U32(uint32_t(topology));
    U32(buffer);
    U32(byteOffset);
}

// --- Compute ---------------------------------------------------------------------------

void GfxCommandWriter::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    Command(kGfxCmd_SetComputeBufferData);
    U32(buffer);
    // The size precedes the streamed bytes so that the reader knows how much to collect before the
    // first piece arrives.
    Ptr64(size);
    Streamed(data, uint32_t(size));
}

void GfxCommandWriter::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    Command(kGfxCmd_GetComputeBufferData);
    U32(buffer);
    Ptr64(size);
    // This is the address the result goes to. Nothing here waits, so the caller has to wait for
    // the worker before reading the memory, and keep it alive until then.
    Ptr(destination);
    Publish();
}

void GfxCommandWriter::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                              uint32_t byteOffset)
{
    Command(kGfxCmd_CopyComputeBufferCount);
    U32(source);
    U32(destination);
    U32(byteOffset);
}

void GfxCommandWriter::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    Command(kGfxCmd_SetRandomWriteTargetTexture);
    I32(index);
    I32(texture);
}

void GfxCommandWriter::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    Command(kGfxCmd_SetRandomWriteTargetBuffer);
    I32(index);
    U32(buffer);
}

void GfxCommandWriter::ClearRandomWriteTargets()
{
    Command(kGfxCmd_ClearRandomWriteTargets);
}

void GfxCommandWriter::CreateComputeProgram(ComputeProgramRecord* record, const uint8_t* source, size_t sourceLength)
{
    Command(kGfxCmd_CreateComputeProgram);
    Ptr(record);
    Ptr64(sourceLength);
    Streamed(source, uint32_t(sourceLength));
}

void GfxCommandWriter::DestroyComputeProgram(ComputeProgramRecord* record)
{
    Command(kGfxCmd_DestroyComputeProgram);
    Ptr(record);
}

void GfxCommandWriter::ResolveComputeProgramResources(ComputeProgramRecord* record,
                                                      ComputeProgramResources* resources, bool keepExisting)
{
    Command(kGfxCmd_ResolveComputeProgramResources);
    GfxCmdResolveResourcesRecord fields{};
    fields.program = GfxCmdPointerBits(record);
    fields.resources = GfxCmdPointerBits(resources);
    fields.keepExisting = keepExisting ? 1 : 0;
    Rec8(fields);
    Publish();
}

void GfxCommandWriter::CreateComputeConstantBuffers(uint32_t count, ComputeConstantBufferRecord* const* records)
{
    Command(kGfxCmd_CreateComputeConstantBuffers);
    U32(count);
    // The addresses are written one by one, so the array itself may be temporary while the records
    // it names have to stay. A count of 0 writes just the number and never touches the array.
    for (uint32_t i = 0; i < count; ++i)
        Ptr(records[i]);
}

void GfxCommandWriter::DestroyComputeConstantBuffers(uint32_t count, ComputeConstantBufferRecord* const* records)
{
    Command(kGfxCmd_DestroyComputeConstantBuffers);
    U32(count);
    for (uint32_t i = 0; i < count; ++i)
        Ptr(records[i]);
}

void GfxCommandWriter::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    Command(kGfxCmd_CreateComputeBuffer);
    U32(buffer);
    Ptr64(count);
    Ptr64(stride);
    U32(flags);
}

void GfxCommandWriter::DestroyComputeBuffer(ComputeBufferID buffer)
{
    Command(kGfxCmd_DestroyComputeBuffer);
    U32(buffer);
}

void GfxCommandWriter::UpdateComputeConstantBuffers(uint32_t count, ComputeConstantBufferRecord* const* records,
                                                    uint32_t dirtyMask, const uint8_t* data, size_t dataSize,
                                                    const uint32_t* sizes, const uint32_t* offsets,
                                                    const int32_t* bindPoints)
{
    Command(kGfxCmd_UpdateComputeConstantBuffers);
    U32(count);
    U32(dirtyMask);
    // Each buffer's address, size, offset and bind point are written side by side, so the reader
    // walks one list instead of four. All count entries are written whatever dirtyMask holds; the
    // mask is simply passed on. One data block for the whole set follows the list.
    for (uint32_t i = 0; i < count; ++i)
    {
        Ptr(records[i]);
        U32(sizes[i]);
        U32(offsets[i]);
        I32(bindPoints[i]);
    }
    Ptr64(dataSize);
    Streamed(data, uint32_t(dataSize));
    Publish();
}

void GfxCommandWriter::PrepareComputeProgram(ComputeProgramRecord* record)
{
    Command(kGfxCmd_PrepareComputeProgram);
    Ptr(record);
}

void GfxCommandWriter::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    // Counts and lists at 4-byte granularity: the entries are packed to 4, so
    // the worker reads each list where it lies.
    Command(kGfxCmd_UpdateComputeResources);
    // A null list counts as empty. Each of the three counts is written even when it is 0, so the
    // reader can always find the next one right behind the previous list. Two textures, no buffers
    // and one random write give 2, two entries, 0, 1, one entry.
    const uint32_t textures = bindings.textures != nullptr && bindings.textureCount > 0 ? bindings.textureCount : 0;
    U32(textures);
    Rec(bindings.textures, textures * uint32_t(sizeof(ComputeTextureBinding)));
    const uint32_t buffers = bindings.buffers != nullptr && bindings.bufferCount > 0 ? bindings.bufferCount : 0;
    U32(buffers);
    Rec(bindings.buffers, buffers * uint32_t(sizeof(ComputeBufferBinding)));
    const uint32_t writes =
        bindings.randomWrites != nullptr && bindings.randomWriteCount > 0 ? bindings.randomWriteCount : 0;
    U32(writes);
    Rec(bindings.randomWrites, writes * uint32_t(sizeof(ComputeRandomWriteBinding)));
    Publish();
}

void GfxCommandWriter::DispatchComputeProgram(ComputeProgramRecord* record, uint32_t x, uint32_t y, uint32_t z)
{
    Command(kGfxCmd_DispatchComputeProgram);
    Ptr(record);
    U32(x);
    U32(y);
    U32(z);
}
