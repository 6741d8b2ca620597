// The open live streams, so that a reset (which replaces the whole state) can
// end them; their clients reconnect and get a snapshot of the new state.
export interface OpenStream {
  close(): void;
}

export class SyncHub {
  private readonly streams = new Set<OpenStream>();

  add(stream: OpenStream): () => void {
    this.streams.add(stream);
    return () => this.streams.delete(stream);
  }

  get size(): number {
    return this.streams.size;
  }

  closeAll(): void {
    for (const stream of [...this.streams]) stream.close();
    this.streams.clear();
  }
}
