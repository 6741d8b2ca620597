import { useState } from "react";

// A frame's loaded flag, which starts over with every new address.
export function useFrameLoad(address: string): { loaded: boolean; onLoad: () => void } {
  const [loadedAddress, setLoadedAddress] = useState<string | null>(null);
  return { loaded: loadedAddress === address, onLoad: () => setLoadedAddress(address) };
}
